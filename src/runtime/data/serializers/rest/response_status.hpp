#pragma once

#include <string_view>

namespace plix::rest {

// True for the statuses a call counts as success: 200, 201, 202, 204, 304.
bool IsSuccessStatus(long status);

// The standard error identifier a failure status stands for, such as
// "com.zandor.plix.std.errors.not_found" for 404; a status the table does
// not know (502, 1xx, other 3xx) stands for the internal server error.
std::string_view StatusErrorIdentifier(long status);

}  // namespace plix::rest
