// The text of a failed service call in a handler's message: the standard
// error's identifier (which the messages have always ended with), what the
// runtime or the service said in brackets, and, for a failure of the
// transport, the setting that governs it.
#pragma once

#include <string>

#include "runtime/lib/rest/http_client.hpp"
#include "services/client/call_error.hpp"

namespace qel {

// "com.zandor.plix.std.errors.service_unavailable [Service not available;
// GET "http://127.0.0.1:9/qel/api/orgs/o": connection refused] (the address
// comes from qel_url)".
std::string serviceErrorText(const qel::services::client::CallError& error);

// A transport failure of an exchange made without a service client (the
// token exchange): its text and the setting that governs it.
std::string transportErrorText(const plix::rest::TransportError& error);

}  // namespace qel
