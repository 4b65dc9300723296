#pragma once

// An error whose whole text is fixed by the code that raises it (accessor
// mismatches, catalogue loading problems). Unlike the runtime error it has
// no catalogue key and writes nothing to the log by itself.

#include <string>
#include <utility>

namespace plix::l10n {

class PlainError {
 public:
  explicit PlainError(std::string text) : text_(std::move(text)) {}

  const std::string& Text() const { return text_; }

  bool operator==(const PlainError&) const = default;

 private:
  std::string text_;
};

}  // namespace plix::l10n
