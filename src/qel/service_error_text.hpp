// The text of a failed service call in a handler's message: the standard
// error's identifier (which the messages have always ended with), what the
// runtime or the service said in brackets, and, for a failure of the
// transport, the setting that governs it.
#pragma once

#include <string>

#include "services/client/call_error.hpp"

namespace qel {

// "com.zandor.plix.std.errors.service_unavailable [Service not available;
// GET "http://127.0.0.1:9/qel/api/orgs/o": connection refused] (the address
// comes from qel_url)".
std::string serviceErrorText(const qel::services::client::CallError& error);

}  // namespace qel
