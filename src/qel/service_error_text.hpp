// A service error as the user reads it: the standard error's text followed
// by what the service's reply said about it.
#pragma once

#include <string>

#include "services/client/call_error.hpp"

namespace qel {

// The messages of the error reply's body ("error_messages"), joined with
// "; "; empty when it carries none (or the error came from no reply).
std::string serviceMessages(const services::client::CallError& error);

// The error's text, followed by ": " and serviceMessages when there are any,
// e.g. "com.zandor.plix.std.errors.invalid_request: SDDC cannot be deleted
// while site recovery is activated".
std::string serviceErrorText(const services::client::CallError& error);

}  // namespace qel
