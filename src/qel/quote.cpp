#include "qel/quote.hpp"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>

namespace qel {
namespace {

struct DecodedRune {
  char32_t rune;
  std::size_t width;
};

// One code point from the front of `s`; nullopt when the leading bytes are
// not a valid (shortest-form, non-surrogate) UTF-8 sequence.
std::optional<DecodedRune> decodeRune(std::string_view s) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) return DecodedRune{b0, 1};
  std::size_t width;
  char32_t rune;
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    width = 2, rune = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    width = 3, rune = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    width = 4, rune = b0 & 0x07, min = 0x10000;
  } else {
    return std::nullopt;
  }
  if (s.size() < width) return std::nullopt;
  for (std::size_t i = 1; i < width; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    rune = (rune << 6) | (b & 0x3F);
  }
  if (rune < min || rune > 0x10FFFF || (rune >= 0xD800 && rune <= 0xDFFF)) return std::nullopt;
  return DecodedRune{rune, width};
}

// Code points that show nothing or move the cursor: controls, separators
// other than the ASCII blank, format characters, private use and
// non-characters. Unassigned code points are shown as they are.
bool isInvisible(char32_t r) {
  static constexpr std::pair<char32_t, char32_t> kRanges[] = {
      {0x00, 0x1F},         {0x7F, 0x9F},       {0xA0, 0xA0},       {0xAD, 0xAD},       {0x600, 0x605},
      {0x61C, 0x61C},       {0x6DD, 0x6DD},     {0x70F, 0x70F},     {0x1680, 0x1680},   {0x180E, 0x180E},
      {0x2000, 0x200F},     {0x2028, 0x202F},   {0x205F, 0x2064},   {0x2066, 0x206F},   {0x3000, 0x3000},
      {0xE000, 0xF8FF},     {0xFDD0, 0xFDEF},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
      {0x1BCA0, 0x1BCA3},   {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F}, {0xF0000, 0xFFFFD},
      {0x100000, 0x10FFFD},
  };
  if ((r & 0xFFFE) == 0xFFFE) return true;  // U+xxFFFE and U+xxFFFF of every plane
  for (const auto& [lo, hi] : kRanges) {
    if (r >= lo && r <= hi) return true;
  }
  return false;
}

// `prefix` followed by `r` in `digits` lower-case hexadecimal digits.
void appendHex(std::string& out, const char* prefix, char32_t r, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%s%0*x", prefix, digits, static_cast<unsigned>(r));
  out += buf;
}

void appendEscaped(std::string& out, char32_t r) {
  switch (r) {
    case '\a': out += "\\a"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\v': out += "\\v"; return;
    default: break;
  }
  if (r < 0x20 || r == 0x7F) {
    appendHex(out, "\\x", r, 2);
  } else if (r < 0x10000) {
    appendHex(out, "\\u", r, 4);
  } else {
    appendHex(out, "\\U", r, 8);
  }
}

}  // namespace

std::string quoteValue(std::string_view value) {
  std::string out = "\"";
  while (!value.empty()) {
    const auto decoded = decodeRune(value);
    if (!decoded) {
      appendHex(out, "\\x", static_cast<unsigned char>(value[0]), 2);
      value.remove_prefix(1);
      continue;
    }
    const auto [rune, width] = *decoded;
    if (rune == '"' || rune == '\\') {
      out += '\\';
      out += static_cast<char>(rune);
    } else if (isInvisible(rune)) {
      appendEscaped(out, rune);
    } else {
      out.append(value.substr(0, width));
    }
    value.remove_prefix(width);
  }
  out += '"';
  return out;
}

}  // namespace qel
