#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace plix::rest {

// The canonical form of a header name: the first letter and every letter
// after a "-" upper-case, the rest lower-case ("content-type" becomes
// "Content-Type"). A name holding a byte that may not appear in a header
// name is returned unchanged, so that validation can still reject it.
std::string CanonicalHeaderKey(std::string_view name);

// True when the name is a non-empty HTTP token (the characters a header
// name or a method may hold).
bool IsHttpToken(std::string_view text);

// Header fields with case-insensitive names, kept under their canonical
// names, so that setting "content-type" replaces "Content-Type".
class HttpHeaders {
 public:
  using Map = std::map<std::string, std::string>;

  // Replaces any earlier value of the same name.
  void Set(std::string_view name, std::string value);
  // Appends to an existing value with ", " (a repeated response header).
  void Add(std::string_view name, std::string_view value);
  void Remove(std::string_view name);

  std::optional<std::string> Get(std::string_view name) const;
  bool Has(std::string_view name) const;
  bool Empty() const noexcept { return fields_.empty(); }

  // By canonical name, in ascending order.
  const Map& All() const noexcept { return fields_; }

 private:
  Map fields_;
};

}  // namespace plix::rest
