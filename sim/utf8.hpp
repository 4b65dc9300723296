#pragma once
// Checks text from a request before it can reach a reply, the state or the
// request log, which are all JSON and so must be UTF-8.
#include <string_view>

namespace qelsim {

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no
// surrogates, nothing above U+10FFFF.
bool valid_utf8(std::string_view text);

}  // namespace qelsim
