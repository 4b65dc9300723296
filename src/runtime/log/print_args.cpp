/*
 * Turns operands already reduced to text into log lines, either through a printf-style format or
 * by plain joining. Sprintf walks the format once and takes operands strictly in order; mismatches
 * between verbs and operands are written into the output instead of failing. Its %q verb goes
 * through Quote, which relies on Utf8SequenceLength to tell whole characters from stray bytes.
 */
#include "runtime/log/print_args.hpp"

#include <cstdio>

#include "runtime/log/utf8.hpp"

namespace plix::log {

std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const std::size_t len = Utf8SequenceLength(text, i);
      if (len == 0) {
        char hex[5];
        // c is unsigned, so the value has at most two hex digits: byte 0xFF gives \xff, four
        // characters plus the terminating null, which fills hex exactly.
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        out += hex;
        // Skip only the bad byte, since the next one may start a valid sequence.
        ++i;
      } else {
        out.append(text.substr(i, len));
        i += len;
      }
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\a': out += "\\a"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\v': out += "\\v"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char hex[5];
          std::snprintf(hex, sizeof hex, "\\x%02x", c);
          out += hex;
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  out += '"';
  return out;
}

std::string Sprintf(std::string_view format, std::span<const PrintArg> args) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    // A percent sign at the very end has no verb and is copied as it is.
    if (format[i] != '%' || i + 1 == format.size()) {
      out += format[i];
      continue;
    }
    const char verb = format[++i];
    if (verb == '%') {
      out += '%';
      continue;
    }
    if (next >= args.size()) {
      out += std::string("%!") + verb + "(MISSING)";
      continue;
    }
    // The operand is used up even when the verb is unknown: "%x" with 5 gives "%!x(5)".
    const PrintArg& arg = args[next++];
    switch (verb) {
      case 's':
      case 'd':
      case 'v': out += arg.text; break;
      case 'q': out += Quote(arg.text); break;
      default: out += std::string("%!") + verb + "(" + arg.text + ")";
    }
  }
  // For example, "%s" with a, b and c gives "a%!(EXTRA b, c)".
  if (next < args.size()) {
    out += "%!(EXTRA ";
    for (std::size_t k = next; k < args.size(); ++k) {
      if (k > next) out += ", ";
      out += args[k].text;
    }
    out += ")";
  }
  return out;
}

std::string JoinWithBlanks(std::span<const PrintArg> args) {
  std::string out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) out += ' ';
    out += args[i].text;
  }
  return out;
}

std::string JoinPrintStyle(std::span<const PrintArg> args) {
  std::string out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // The operands 1, 2, "a", 3 give "1 2a3".
    if (i > 0 && !args[i - 1].isString && !args[i].isString) out += ' ';
    out += args[i].text;
  }
  return out;
}

}  // namespace plix::log
