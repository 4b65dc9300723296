#pragma once

// The native form of a URI field: a parsed URL reference (RFC 3986), either
// absolute or relative. Absolute URLs keep the parser's normalised text.

#include <expected>
#include <string>
#include <string_view>

namespace plix::bindings {

class Url {
 public:
  static constexpr std::string_view kNativeTypeName = "Url";

  Url() = default;

  // Parse failures give the parser's message.
  static std::expected<Url, std::string> Parse(std::string_view text);

  // The standard text form.
  const std::string& Text() const { return text_; }
  bool IsAbsolute() const { return absolute_; }

  bool operator==(const Url&) const = default;

 private:
  Url(std::string text, bool absolute) : text_(std::move(text)), absolute_(absolute) {}

  std::string text_;
  bool absolute_ = false;
};

}  // namespace plix::bindings
