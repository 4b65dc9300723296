#pragma once

// Reads JSON text into data values, inferring kinds from the JSON alone:
// null -> unset optional, booleans, strings, numbers (64-bit integer when
// the text is one, else double), arrays -> lists, objects -> structures
// with an empty name.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "runtime/data/data_value.hpp"
#include "runtime/l10n/error.hpp"
#include "runtime/l10n/plain_error.hpp"

namespace plix::cleanjson {

// Why decoding failed: the text is not JSON (a syntax error, no catalogue
// key), or a value in it has no data-value form (a runtime error such as
// "plix.data.invalid.json.number").
class JsonDecodeError {
 public:
  explicit JsonDecodeError(l10n::PlainError syntax) : error_(std::move(syntax)) {}
  explicit JsonDecodeError(l10n::Error runtime) : error_(std::move(runtime)) {}

  bool IsSyntaxError() const { return std::holds_alternative<l10n::PlainError>(error_); }
  // The runtime error, or null for a syntax error.
  const l10n::Error* RuntimeError() const { return std::get_if<l10n::Error>(&error_); }
  const std::string& Text() const;

 private:
  std::variant<l10n::PlainError, l10n::Error> error_;
};

enum class TrailingText {
  kReject,  // the whole text must be one JSON value
  kIgnore,  // read the first complete value; whatever follows is ignored
};

// Objects and arrays nested deeper than this fail to decode: far more than
// any reply of the service needs, far less than could exhaust the stack of
// any code that walks the tree.
inline constexpr std::size_t kMaxJsonNesting = 512;

// A text that decodes to more values than this (every number, string,
// object, array and null counts one) fails to decode with the runtime error
// "plix.data.serializers.json.too.many.values": far above the largest reply
// of the service (a list of SDDCs holds some ten thousand), and it bounds
// what one reply may cost in memory, about 100 bytes a value in all.
inline constexpr std::size_t kMaxJsonValues = 2'000'000;
inline constexpr const char* kTooManyValuesKey = "plix.data.serializers.json.too.many.values";

class JsonToDataValueDecoder {
 public:
  explicit JsonToDataValueDecoder(std::size_t maxValues = kMaxJsonValues) : maxValues_(maxValues) {}

  // Invalid UTF-8 inside strings is read as U+FFFD.
  std::expected<data::DataValuePtr, JsonDecodeError> Decode(std::string_view json,
                                                            TrailingText trailing = TrailingText::kReject) const;

 private:
  std::size_t maxValues_;
};

}  // namespace plix::cleanjson
