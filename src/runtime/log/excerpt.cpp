#include "runtime/log/excerpt.hpp"

#include "runtime/log/utf8.hpp"

namespace plix::log {

std::string PrintableExcerpt(std::string_view text, std::size_t maxBytes) {
  const std::string valid = ReplaceInvalidUtf8(text.substr(0, maxBytes + 4));
  std::string out;
  std::size_t i = 0;
  while (i < valid.size()) {
    const std::size_t length = Utf8SequenceLength(valid, i);
    if (length == 0 || out.size() + length > maxBytes) break;
    const unsigned char c = static_cast<unsigned char>(valid[i]);
    if (length == 1 && (c < 0x20 || c == 0x7f)) {
      out += "\xEF\xBF\xBD";
    } else {
      out.append(valid, i, length);
    }
    i += length;
  }
  // What was kept is a prefix of the original unless the text was longer.
  if (text.size() > maxBytes || i < valid.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

}  // namespace plix::log
