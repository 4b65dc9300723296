#include "runtime/data/serializers/cleanjson/json_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "runtime/log/print_args.hpp"

namespace plix::cleanjson {

std::string JsonString(std::string_view bytes) {
  // The JSON library does the standard escaping and the U+FFFD replacement;
  // the HTML-sensitive characters are escaped afterwards. They appear raw
  // in its output only inside the string, so replacing them is safe.
  const std::string standard = nlohmann::json(std::string(bytes)).dump(-1, ' ', false,
                                                                        nlohmann::json::error_handler_t::replace);
  std::string out;
  out.reserve(standard.size());
  for (std::size_t i = 0; i < standard.size(); ++i) {
    const char c = standard[i];
    if (c == '<') out += "\\u003c";
    else if (c == '>') out += "\\u003e";
    else if (c == '&') out += "\\u0026";
    else if (c == '\xE2' && i + 2 < standard.size() && standard[i + 1] == '\x80' &&
             (standard[i + 2] == '\xA8' || standard[i + 2] == '\xA9')) {
      out += standard[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> JsonDoubleText(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  const std::string general = log::DoubleText(value);
  int decimals = 1;
  if (const auto dot = general.find('.'); dot != std::string::npos) {
    decimals = static_cast<int>(general.size() - dot - 1);
  }
  if (const auto e = general.find('e'); e != std::string::npos && general[e + 1] == '-') {
    const auto dot = general.find('.');
    const int mantissaDecimals = dot == std::string::npos ? 0 : static_cast<int>(e - dot - 1);
    decimals = std::atoi(general.c_str() + e + 2) + mantissaDecimals;
  }
  // The largest double has 309 integer digits; decimals stay below 30 on
  // the exponent path and below 330 on the small-value path.
  char buf[768];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return std::nullopt;
  return std::string(buf, end);
}

}  // namespace plix::cleanjson
