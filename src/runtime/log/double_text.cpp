#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "runtime/log/print_args.hpp"

namespace plix::log {

// Shortest text that reads back as the same double: plain notation for
// decimal exponents -4..5, otherwise mantissa "e" sign and at least two
// exponent digits (1e+06, 1.5e-05).
std::string DoubleText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  char buf[64];
  // Scientific shortest form gives the digits and the exponent directly.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string sci(buf, end);
  const auto ePos = sci.find('e');
  const int exponent = std::atoi(sci.c_str() + ePos + 1);
  if (exponent < -4 || exponent >= 6) {
    std::string text = sci.substr(0, ePos);
    text += 'e';
    text += exponent < 0 ? '-' : '+';
    if (std::abs(exponent) < 10) text += '0';
    text += std::to_string(std::abs(exponent));
    return text;
  }
  auto [fend, fec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  return std::string(buf, fend);
}

}  // namespace plix::log
