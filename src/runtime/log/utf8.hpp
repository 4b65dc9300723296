#pragma once

// UTF-8 well-formedness, shared by quoting, the JSON codec and log text.

#include <cstddef>
#include <string>
#include <string_view>

namespace plix::log {

// Length of the well-formed UTF-8 sequence that starts at text[i] (1 for
// ASCII), or 0 when the bytes there are not one (overlong forms, surrogates
// and code points beyond U+10FFFF included).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i);

bool IsValidUtf8(std::string_view text);

// The text with each byte that does not start a well-formed sequence
// replaced by U+FFFD.
std::string ReplaceInvalidUtf8(std::string_view text);

}  // namespace plix::log
