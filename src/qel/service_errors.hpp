// The standard error identifiers the handlers tell service failures apart
// by: a client's CallError text is the identifier of its standard error.
#pragma once

namespace qel {

inline constexpr const char* kErrNotFound = "com.zandor.plix.std.errors.not_found";
inline constexpr const char* kErrInvalidRequest = "com.zandor.plix.std.errors.invalid_request";
inline constexpr const char* kErrUnauthenticated = "com.zandor.plix.std.errors.unauthenticated";
inline constexpr const char* kErrServiceUnavailable = "com.zandor.plix.std.errors.service_unavailable";
inline constexpr const char* kErrTimedOut = "com.zandor.plix.std.errors.timed_out";
inline constexpr const char* kErrInternalServerError = "com.zandor.plix.std.errors.internal_server_error";

}  // namespace qel
