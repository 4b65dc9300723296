#pragma once

// The JSON texts of strings and doubles as the encoder writes them, appended
// to the caller's buffer so a whole document is written into one string.

#include <optional>
#include <string>
#include <string_view>

namespace plix::cleanjson {

// Appends a JSON string: quotes, backslashes and control characters escaped
// as JSON requires, "<", ">", "&", U+2028 and U+2029 as \u escapes (so the
// text is safe inside HTML and JavaScript). Bytes that are not well-formed
// UTF-8 become U+FFFD, one for each maximal ill-formed part: a lead byte
// whose sequence breaks off is replaced together with the continuation
// bytes before the break, and the breaking byte is read again.
void AppendJsonString(std::string& out, std::string_view bytes);
std::string JsonString(std::string_view bytes);

// Fixed-point text with at least one decimal; false (nothing appended) for
// NaN and the infinities. The decimals are those of the shortest round-trip
// text in general notation (counted after its ".", exponent suffix
// included; 1 when it has no "."), so 1234567 gives 1234567.0000000000.
// Below 1e-4 the count is instead what the shortest digits need (1.5e-05
// gives 0.000015), since the counting rule would print such values as 0.0.
bool AppendJsonDouble(std::string& out, double value);
std::optional<std::string> JsonDoubleText(double value);

}  // namespace plix::cleanjson
