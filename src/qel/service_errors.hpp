// The standard errors the handlers tell service failures apart by. A
// client's CallError text is the identifier of its standard error; the
// handlers ask these predicates rather than compare texts themselves.
#pragma once

#include "services/client/call_error.hpp"

namespace qel {

inline constexpr const char* kErrNotFound = "com.zandor.plix.std.errors.not_found";
inline constexpr const char* kErrInvalidRequest = "com.zandor.plix.std.errors.invalid_request";
inline constexpr const char* kErrUnauthenticated = "com.zandor.plix.std.errors.unauthenticated";
inline constexpr const char* kErrServiceUnavailable = "com.zandor.plix.std.errors.service_unavailable";
inline constexpr const char* kErrTimedOut = "com.zandor.plix.std.errors.timed_out";
inline constexpr const char* kErrInternalServerError = "com.zandor.plix.std.errors.internal_server_error";

inline bool isNotFound(const services::client::CallError& error) { return error.Text() == kErrNotFound; }
inline bool isInvalidRequest(const services::client::CallError& error) { return error.Text() == kErrInvalidRequest; }
inline bool isUnauthenticated(const services::client::CallError& error) { return error.Text() == kErrUnauthenticated; }
// The service was unreachable or too busy to answer in time.
inline bool isUnavailable(const services::client::CallError& error) {
  return error.Text() == kErrServiceUnavailable || error.Text() == kErrTimedOut;
}
inline bool isInternalServerError(const services::client::CallError& error) {
  return error.Text() == kErrInternalServerError;
}

}  // namespace qel
