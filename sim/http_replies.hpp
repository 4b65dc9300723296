#pragma once
// Helpers every route uses: JSON replies, the service's error body, and
// reading a request's JSON body.
#include <httplib.h>

#include <expected>
#include <string>

#include <nlohmann/json.hpp>

namespace qelsim {

void reply_json(httplib::Response& res, int status, const nlohmann::json& body);

// The error body of every API (also used for injected failures):
//   {"error_code": "not_found", "error_messages": ["..."], "status": 404,
//    "path": "/qel/api/...", "retryable": false}
// error_code is the standard error name clients map the status to.
void reply_error(httplib::Response& res, const httplib::Request& req, int status, const std::string& message);

// "not_found" for 404, "invalid_request" for 400, ...
std::string error_code_for_status(int status);

// The request body as JSON; an empty body reads as null. The error is a
// message for a 400 reply.
std::expected<nlohmann::json, std::string> json_body(const httplib::Request& req);

// Reads a query parameter that must be "true" or "false" when present.
std::expected<bool, std::string> bool_param(const httplib::Request& req, const char* name, bool fallback);

}  // namespace qelsim
