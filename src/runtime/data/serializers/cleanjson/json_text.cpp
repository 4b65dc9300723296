#include "runtime/data/serializers/cleanjson/json_text.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace plix::cleanjson {

namespace {

// What a byte asks of the string writer: copy it as it is, escape it, or
// (from 0x80 up) check the UTF-8 sequence it starts.
enum ByteClass : std::uint8_t { kCopy, kEscape, kMultiByte };

constexpr std::array<ByteClass, 256> kByteClasses = [] {
  std::array<ByteClass, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    if (c < 0x20 || c == '"' || c == '\\' || c == '<' || c == '>' || c == '&')
      classes[c] = kEscape;
    else if (c >= 0x80)
      classes[c] = kMultiByte;
    else
      classes[c] = kCopy;
  }
  return classes;
}();

void AppendEscape(std::string& out, unsigned char c) {
  switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\b': out += "\\b"; return;
    case '\t': out += "\\t"; return;
    case '\n': out += "\\n"; return;
    case '\f': out += "\\f"; return;
    case '\r': out += "\\r"; return;
    default: {
      static constexpr char kHex[] = "0123456789abcdef";
      const char escape[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
      out.append(escape, sizeof escape);
    }
  }
}

// The length of the well-formed UTF-8 sequence at the start of bytes (2 to
// 4), or, as a negative number, how many bytes form its ill-formed part:
// a byte that cannot start a sequence alone, else the lead byte and the
// continuation bytes that matched before the sequence broke off.
int Utf8Sequence(const unsigned char* bytes, std::size_t available) {
  const unsigned char lead = bytes[0];
  int length = 0;
  unsigned char secondLow = 0x80, secondHigh = 0xBF;  // the second byte's range depends on the lead
  if (lead >= 0xC2 && lead <= 0xDF)
    length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0)
      secondLow = 0xA0;        // no overlong forms
    else if (lead == 0xED)
      secondHigh = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0)
      secondLow = 0x90;        // no overlong forms
    else if (lead == 0xF4)
      secondHigh = 0x8F;  // nothing above U+10FFFF
  } else {
    return -1;
  }
  for (int i = 1; i < length; ++i) {
    if (static_cast<std::size_t>(i) >= available) return -i;
    const unsigned char low = i == 1 ? secondLow : 0x80, high = i == 1 ? secondHigh : 0xBF;
    if (bytes[i] < low || bytes[i] > high) return -i;
  }
  return length;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  out.push_back('"');
  std::size_t copyFrom = 0;  // start of the bytes not yet written
  std::size_t i = 0;
  while (i < size) {
    const ByteClass byteClass = kByteClasses[bytes[i]];
    if (byteClass == kCopy) {
      ++i;
      continue;
    }
    if (byteClass == kEscape) {
      out.append(text.data() + copyFrom, i - copyFrom);
      AppendEscape(out, bytes[i]);
      copyFrom = ++i;
      continue;
    }
    const int sequence = Utf8Sequence(bytes + i, size - i);
    if (sequence > 0) {
      if (sequence == 3 && bytes[i] == 0xE2 && bytes[i + 1] == 0x80 && (bytes[i + 2] == 0xA8 || bytes[i + 2] == 0xA9)) {
        out.append(text.data() + copyFrom, i - copyFrom);
        out += bytes[i + 2] == 0xA8 ? "\\u2028" : "\\u2029";
        copyFrom = i + 3;
      }
      i += static_cast<std::size_t>(sequence);
      continue;
    }
    out.append(text.data() + copyFrom, i - copyFrom);
    out += "\xEF\xBF\xBD";
    i += static_cast<std::size_t>(-sequence);
    copyFrom = i;
  }
  out.append(text.data() + copyFrom, size - copyFrom);
  out.push_back('"');
}

std::string JsonString(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 2);
  AppendJsonString(out, bytes);
  return out;
}

bool AppendJsonDouble(std::string& out, double value) {
  if (!std::isfinite(value)) return false;
  // The shortest round-trip digits and the decimal exponent, read from the
  // scientific form: [-]d[.ddd]e(+|-)XX.
  char scientific[32];
  const auto [sciEnd, sciError] =
      std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific);
  if (sciError != std::errc()) return false;
  const std::string_view text(scientific, static_cast<std::size_t>(sciEnd - scientific));
  const std::size_t e = text.find('e');
  const std::size_t dot = text.find('.');
  const int mantissaDecimals = dot == std::string_view::npos ? 0 : static_cast<int>(e - dot - 1);
  int exponent = 0;
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(), exponent);

  int decimals = 1;
  if (exponent < -4) {
    decimals = -exponent + mantissaDecimals;
  } else if (exponent >= 6) {
    // General notation is the mantissa and "e+XX": its decimals count the
    // suffix too, whose exponent has at least two digits.
    const int exponentDigits = exponent >= 100 ? 3 : 2;
    if (mantissaDecimals > 0) decimals = mantissaDecimals + 2 + exponentDigits;
  } else {
    decimals = std::max(1, mantissaDecimals - exponent);
  }
  // The largest double has 309 integer digits; decimals stay below 30 on
  // the exponent path and below 330 on the small-value path.
  char buf[768];
  const auto [end, error] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (error != std::errc()) return false;
  out.append(buf, end);
  return true;
}

std::optional<std::string> JsonDoubleText(double value) {
  std::string out;
  if (!AppendJsonDouble(out, value)) return std::nullopt;
  return out;
}

}  // namespace plix::cleanjson
