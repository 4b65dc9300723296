/*
 * Factories for attribute checks: each returns a lambda that owns its limits, so it can outlive
 * the call that made it. The single checks test the value's kind first and return only the type
 * message when it is wrong, since a typed read of another kind would pass for a zero value. All
 * joins several checks into one.
 */
#include "tfplugin/validation.hpp"

#include <algorithm>
#include <cctype>
#include <string>

namespace tfplugin::validation {

namespace {

// Equal sizes are required first, as std::equal reads as many bytes of b as a has. The unsigned
// char parameters matter: std::tolower is undefined for the negative values a signed char can
// hold.
bool EqualFoldAscii(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// A list written as its values separated by blanks inside square brackets.
std::string BracketList(const std::vector<std::string>& values) {
  // The values a and b give [a b]; no values give [].
  std::string out = "[";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) out += ' ';
    out += values[i];
  }
  return out + "]";
}

std::vector<std::string> WrongType(const std::string& key, const char* type) {
  return {"expected type of " + key + " to be " + type};
}

}  // namespace

ValidateFunc StringIsNotEmpty() {
  return [](const Value& value, const std::string& key) -> std::vector<std::string> {
    if (value.kind() != Value::Kind::String) return WrongType(key, "string");
    if (value.AsString().empty()) return {key + " must not be empty"};
    return {};
  };
}

ValidateFunc IntAtLeast(int64_t min) {
  return [min](const Value& value, const std::string& key) -> std::vector<std::string> {
    if (value.kind() != Value::Kind::Number) return WrongType(key, "integer");
    const int64_t got = value.AsInt();
    if (got < min) {
      return {"expected " + key + " to be at least (" + std::to_string(min) + "), got " + std::to_string(got)};
    }
    return {};
  };
}

ValidateFunc StringInSlice(std::vector<std::string> valid, bool ignoreCase) {
  return
      [valid = std::move(valid), ignoreCase](const Value& value, const std::string& key) -> std::vector<std::string> {
        if (value.kind() != Value::Kind::String) return WrongType(key, "string");
        const std::string& got = value.AsString();
        for (const auto& candidate : valid) {
          if (ignoreCase ? EqualFoldAscii(candidate, got) : candidate == got) return {};
        }
        return {"expected " + key + " to be one of " + BracketList(valid) + ", got " + got};
      };
}

ValidateFunc StringLenBetween(int64_t min, int64_t max) {
  return [min, max](const Value& value, const std::string& key) -> std::vector<std::string> {
    if (value.kind() != Value::Kind::String) return WrongType(key, "string");
    const std::string& got = value.AsString();
    // The length counts bytes, so a two-byte UTF-8 letter counts as 2. Both limits are allowed:
    // with 1 and 3, "abc" passes and "abcd" fails.
    const auto length = static_cast<int64_t>(got.size());
    if (length < min || length > max) {
      return {"expected length of " + key + " to be in the range (" + std::to_string(min) + " - " +
              std::to_string(max) + "), got " + got};
    }
    return {};
  };
}

ValidateFunc All(std::vector<ValidateFunc> validators) {
  return [validators = std::move(validators)](const Value& value, const std::string& key) -> std::vector<std::string> {
    std::vector<std::string> out;
    for (const auto& validate : validators) {
      // Calling an empty std::function would throw, so an unset validator is passed over.
      if (!validate) continue;
      auto messages = validate(value, key);
      out.insert(out.end(), std::make_move_iterator(messages.begin()), std::make_move_iterator(messages.end()));
    }
    return out;
  };
}

}  // namespace tfplugin::validation
