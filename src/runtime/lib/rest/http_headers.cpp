/*
 * Folds each header name to one spelling before it reaches the map, so lookups ignore case
 * although the map compares keys byte for byte. A name that is no token is stored as given and
 * matches only its exact spelling.
 */
#include "runtime/lib/rest/http_headers.hpp"

#include <cstring>

namespace plix::rest {
namespace {

bool IsTokenChar(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  // Setting bit 0x20 folds upper case onto lower case: 'A' (0x41) becomes 0x61, while '@' (0x40)
  // becomes 0x60 and stays outside the range.
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  // strchr also finds the terminating zero, so a zero byte must be ruled out first.
  return c != 0 && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

}  // namespace

bool IsHttpToken(std::string_view text) {
  if (text.empty()) return false;
  for (unsigned char c : text) {
    if (!IsTokenChar(c)) return false;
  }
  return true;
}

std::string CanonicalHeaderKey(std::string_view name) {
  if (!IsHttpToken(name)) return std::string(name);
  std::string key(name);
  bool upper = true;
  for (char& c : key) {
    if (upper && c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
    else if (!upper && c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    upper = c == '-';
  }
  return key;
}

void HttpHeaders::Set(std::string_view name, std::string value) {
  fields_[CanonicalHeaderKey(name)] = std::move(value);
}

void HttpHeaders::Add(std::string_view name, std::string_view value) {
  // try_emplace leaves an existing value untouched, so adding "a" then "b" gives "a, b".
  auto [it, inserted] = fields_.try_emplace(CanonicalHeaderKey(name), value);
  if (!inserted) {
    it->second.append(", ").append(value);
  }
}

void HttpHeaders::Remove(std::string_view name) { fields_.erase(CanonicalHeaderKey(name)); }

std::optional<std::string> HttpHeaders::Get(std::string_view name) const {
  auto it = fields_.find(CanonicalHeaderKey(name));
  if (it == fields_.end()) return std::nullopt;
  return it->second;
}

bool HttpHeaders::Has(std::string_view name) const { return fields_.contains(CanonicalHeaderKey(name)); }

}  // namespace plix::rest
