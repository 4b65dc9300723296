#pragma once

// Operands of log lines and printf-style texts. An operand is kept as its
// default text form plus whether it was a string, since the plain print
// style puts a blank only between two operands that are not strings.

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace plix::log {

std::string DoubleText(double value);

struct PrintArg {
  std::string text;
  bool isString = false;

  PrintArg(const char* s) : text(s ? s : ""), isString(true) {}
  PrintArg(std::string_view s) : text(s), isString(true) {}
  PrintArg(const std::string& s) : text(s), isString(true) {}
  PrintArg(bool b) : text(b ? "true" : "false") {}
  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
  PrintArg(T n) : text(std::to_string(n)) {}
  PrintArg(char c) : text(1, c), isString(true) {}
  template <std::floating_point T>
  PrintArg(T d) : text(DoubleText(static_cast<double>(d))) {}
  // Errors and other values that know their own text.
  template <class T>
    requires requires(const T& t) {
      { t.Text() } -> std::convertible_to<std::string>;
    }
  PrintArg(const T& t) : text(t.Text()) {}
  // A list prints as its elements separated by blanks inside brackets.
  template <class T>
    requires std::constructible_from<PrintArg, const T&>
  PrintArg(const std::vector<T>& items) : text("[") {
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i > 0) text += ' ';
      text += PrintArg(items[i]).text;
    }
    text += ']';
  }
};

using PrintArgs = std::vector<PrintArg>;

// Fills a printf-style format: %s, %d and %v insert an operand's text, %q
// the text in double quotes with escapes, %% a percent sign. A verb without
// an operand writes "%!<verb>(MISSING)"; operands left over are appended as
// "%!(EXTRA ...)".
std::string Sprintf(std::string_view format, std::span<const PrintArg> args);

template <class... A>
std::string Format(std::string_view format, const A&... args) {
  const PrintArg list[] = {PrintArg(args)..., PrintArg("")};
  return Sprintf(format, std::span<const PrintArg>(list, sizeof...(A)));
}

// Double-quoted text with backslash escapes for quotes, backslashes,
// control characters and bytes that are not valid UTF-8.
std::string Quote(std::string_view text);

// Operands joined with single blanks.
std::string JoinWithBlanks(std::span<const PrintArg> args);

// Operands joined in the plain print style: a blank only between two
// operands neither of which is a string.
std::string JoinPrintStyle(std::span<const PrintArg> args);

}  // namespace plix::log
