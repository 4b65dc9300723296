#pragma once

// The JSON texts of strings and doubles as the encoder writes them.

#include <optional>
#include <string>
#include <string_view>

namespace plix::cleanjson {

// A JSON string: quotes, backslashes and control characters escaped as
// JSON requires, "<", ">", "&", U+2028 and U+2029 as \u escapes (so the
// text is safe inside HTML and JavaScript), invalid UTF-8 bytes as U+FFFD.
std::string JsonString(std::string_view bytes);

// Fixed-point text with at least one decimal; nullopt for NaN and the
// infinities. The decimals are those of the shortest round-trip text in
// general notation (counted after its ".", exponent suffix included; 1 when
// it has no "."), so 1234567 gives 1234567.0000000000. Below 1e-4 the
// count is instead what the shortest digits need (1.5e-05 gives 0.000015),
// since the counting rule would print such values as 0.0.
std::optional<std::string> JsonDoubleText(double value);

}  // namespace plix::cleanjson
