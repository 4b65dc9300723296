/*
 * Turns snake case into camel case by dropping the underscores and capitalising the character that
 * follows.
 */
#include "services/client/naming.hpp"

#include <cctype>

namespace qel::services::client {

namespace {

std::string Camel(std::string_view snakeCase, bool capitalFirst) {
  std::string out;
  out.reserve(snakeCase.size());
  bool capital = capitalFirst;
  for (char c : snakeCase) {
    if (c == '_') {
      // With nothing written yet, an underscore must not capitalise the first letter of lower
      // camel case: "_attach_vif" gives "attachVif".
      capital = !out.empty() || capitalFirst;
      continue;
    }
    out.push_back(capital ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c);
    capital = false;
  }
  return out;
}

}  // namespace

std::string UpperCamel(std::string_view snakeCase) { return Camel(snakeCase, true); }

std::string LowerCamel(std::string_view snakeCase) { return Camel(snakeCase, false); }

}  // namespace qel::services::client
