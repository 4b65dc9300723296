#pragma once

// Reads catalogue text: one "key = text" per line, blank lines and lines
// starting with "#" skipped, white space around key and text ignored.

#include <expected>
#include <functional>
#include <istream>
#include <string>

#include "runtime/l10n/plain_error.hpp"

namespace plix::l10n {

// Longest line the reader accepts, in bytes without the line break.
inline constexpr std::size_t kMaxCatalogLineLength = 64 * 1024;

// Hands each key and text to store, in order. Stops at the first line with
// an empty text ("No value for key: ...") or an empty key ("No key for
// value: ..."), and at a read failure or an over-long line (treated as the
// end of the text, then reported).
std::expected<void, PlainError> ReadCatalogText(
    std::istream& text, const std::function<void(const std::string&, const std::string&)>& store);

}  // namespace plix::l10n
