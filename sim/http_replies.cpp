/*
 * Builds the JSON replies and reads the JSON body and true/false parameters of a request.
 * reply_error composes the error body and sends it through reply_json, so both kinds of reply are
 * written the same way. The readers send nothing themselves: they return a message that the caller
 * can pass to reply_error.
 */
#include "sim/http_replies.hpp"

#include <algorithm>
#include <cctype>

#include "sim/json_input.hpp"

namespace qelsim {

void reply_json(httplib::Response& res, int status, const nlohmann::json& body) {
  res.status = status;
  // Texts from the request (ids in messages, the path) are checked to be
  // UTF-8 before routing; replacing what is not keeps a reply from ever
  // failing to be written.
  res.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json");
}

std::string error_code_for_status(int status) {
  switch (status) {
    case 400: return "invalid_request";
    case 401: return "unauthenticated";
    case 403: return "unauthorized";
    case 404: return "not_found";
    case 408: return "timed_out";
    case 409: return "concurrent_change";
    case 429: return "service_unavailable";
    case 500: return "internal_server_error";
    case 503: return "service_unavailable";
    case 504: return "timed_out";
    // Statuses without a name of their own fall into two groups: 502 gives
    // "internal_server_error", 418 gives "error".
    default: return status >= 500 ? "internal_server_error" : "error";
  }
}

void reply_error(httplib::Response& res, const httplib::Request& req, int status, const std::string& message) {
  reply_json(res, status,
             {{"error_code", error_code_for_status(status)},
              {"error_messages", nlohmann::json::array({message})},
              {"status", status},
              {"path", req.path},
              {"retryable", status >= 500 || status == 429}});
}

std::expected<nlohmann::json, std::string> json_body(const httplib::Request& req) {
  // A body of nothing but white space counts as empty too, and must be caught before parsing,
  // which would refuse it. The unsigned char matters because isspace is undefined for negative
  // values, which bytes above 127 can be.
  bool blank = std::all_of(req.body.begin(), req.body.end(), [](unsigned char c) { return std::isspace(c); });
  if (blank) return nlohmann::json();
  auto j = parse_json_text(req.body);
  if (j) return *j;
  if (j.error() == JsonProblem::too_deep)
    return std::unexpected("The request body nests objects and arrays deeper than " + std::to_string(kMaxJsonNesting) +
                           " levels.");
  return std::unexpected(std::string("The request body is not valid JSON."));
}

std::expected<bool, std::string> bool_param(const httplib::Request& req, const char* name, bool fallback) {
  // The fallback covers only an absent parameter; "True", "1" or an empty value is an error.
  if (!req.has_param(name)) return fallback;
  std::string v = req.get_param_value(name);
  if (v == "true") return true;
  if (v == "false") return false;
  return std::unexpected("The query parameter " + std::string(name) + " must be true or false, not \"" + v + "\".");
}

}  // namespace qelsim
