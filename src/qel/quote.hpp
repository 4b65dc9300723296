// Quoting of user values inside error messages (the %q of our message
// texts): the value in double quotes, with backslash escapes for quotes,
// backslashes, control characters, invisible characters and bytes that are
// not valid UTF-8, so that a stray blank or newline in a value is visible.
#pragma once

#include <string>
#include <string_view>

namespace qel {

std::string quoteValue(std::string_view value);

}  // namespace qel
