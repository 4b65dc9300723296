#pragma once

// Generated enumerations. An enumeration value is its wire text; a text the
// enumeration does not list is kept as it came, so a newer service can add
// members without breaking older clients.
//
//   struct Colour : bindings::Enumeration<Colour> {
//     using Enumeration::Enumeration;
//     static constexpr std::string_view kName = "com.zandor.example.colour";
//     static constexpr std::array<std::string_view, 2> kValues{"RED", "GREEN"};
//   };

#include <compare>
#include <string>
#include <string_view>
#include <utility>

namespace plix::bindings {

// Marks the enumeration types for the native type descriptors.
class EnumerationBase {};

template <class Self>
class Enumeration : public EnumerationBase {
 public:
  Enumeration() = default;
  explicit Enumeration(std::string text) : text_(std::move(text)) {}

  // The wire text.
  const std::string& Text() const { return text_; }

  // True when the text is one of Self::kValues (whole text, case-sensitive).
  static bool Contains(std::string_view text) {
    for (std::string_view v : Self::kValues) {
      if (v == text) return true;
    }
    return false;
  }
  bool IsKnown() const { return Contains(text_); }

  bool operator==(const Enumeration& other) const { return text_ == other.text_; }
  std::strong_ordering operator<=>(const Enumeration& other) const { return text_ <=> other.text_; }
  bool operator==(std::string_view text) const { return text_ == text; }

 private:
  std::string text_;
};

}  // namespace plix::bindings
