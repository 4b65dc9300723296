/*
 * Copies or escapes the URL byte by byte; a second pass over the result changes nothing, since
 * every "%" written starts a valid escape.
 */
#include "runtime/lib/rest/url_wire_form.hpp"

#include <cctype>
#include <cstring>

namespace plix::rest {
namespace {

bool AllowedInUrl(unsigned char c) {
  if (std::isalnum(c)) return true;
  return c != 0 && std::strchr("-._~:/?#[]@!$&'()*+,;=", c) != nullptr;
}

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::string UrlWireForm(std::string_view url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(url.size());
  for (std::size_t i = 0; i < url.size(); ++i) {
    const auto c = static_cast<unsigned char>(url[i]);
    // Only the "%" is copied in this turn; its two digits follow as plain alphanumerics. A cut-off
    // "%4" at the end becomes "%254".
    const bool validEscape = c == '%' && i + 2 < url.size() && IsHex(url[i + 1]) && IsHex(url[i + 2]);
    if (AllowedInUrl(c) || validEscape) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
  return out;
}

}  // namespace plix::rest
