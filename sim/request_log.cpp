#include "sim/request_log.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <iostream>

#include "sim/json_input.hpp"

namespace qelsim {
namespace {

using nlohmann::json;

constexpr const char* kRedacted = "<redacted>";

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

bool secret_header(const std::string& name) {
  static constexpr std::array<const char*, 6> names = {"dalo-auth-token", "authorization", "proxy-authorization",
                                                       "cookie",          "set-cookie",    "zandor-api-session-id"};
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool secret_member(const std::string& name) {
  std::string n = lower(name);
  return n.find("password") != std::string::npos || n.find("token") != std::string::npos ||
         n.find("secret") != std::string::npos;
}

void redact_json(json& j) {
  if (j.is_object()) {
    for (auto& [key, value] : j.items()) {
      if (secret_member(key) && !value.is_structured())
        value = kRedacted;
      else
        redact_json(value);
    }
  } else if (j.is_array()) {
    for (auto& v : j) redact_json(v);
  }
}

// A form body ("refresh_token=...&a=b") with the secret fields' values hidden.
std::string redact_form(const std::string& body) {
  std::string out;
  size_t start = 0;
  while (start <= body.size()) {
    size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    std::string field = body.substr(start, end - start);
    size_t eq = field.find('=');
    if (eq != std::string::npos && secret_member(field.substr(0, eq))) field = field.substr(0, eq + 1) + kRedacted;
    if (!out.empty() || start > 0) out += '&';
    out += field;
    start = end + 1;
  }
  return out;
}

json body_entry(const httplib::Request& req) {
  if (req.body.empty()) return "";
  // A body nested too deep to redact safely is logged as text.
  if (auto j = parse_json_text(req.body)) {
    redact_json(*j);
    return *j;
  }
  if (lower(req.get_header_value("Content-Type")).starts_with("application/x-www-form-urlencoded"))
    return redact_form(req.body);
  return req.body;
}

}  // namespace

json request_log_entry(const httplib::Request& req, int status, const std::string& time) {
  // Taken from the request target: the server's parsed parameters also hold
  // the fields of form bodies.
  json query = json::object();
  auto mark = req.target.find('?');
  httplib::Params params;
  if (mark != std::string::npos) httplib::detail::parse_query_text(req.target.substr(mark + 1), params);
  for (const auto& [key, value] : params) {
    std::string shown = secret_member(key) ? kRedacted : value;
    if (!query.contains(key))
      query[key] = shown;
    else if (query[key].is_array())
      query[key].push_back(shown);
    else
      query[key] = json::array({query[key], shown});
  }
  json headers = json::object();
  for (const auto& [name, value] : req.headers) {
    std::string key = lower(name);
    if (key == "remote_addr" || key == "remote_port" || key == "local_addr" || key == "local_port") continue;
    std::string shown = secret_header(key) ? kRedacted : value;
    headers[key] = headers.contains(key) ? headers[key].get<std::string>() + ", " + shown : shown;
  }
  return {{"time", time},       {"method", req.method},    {"path", req.path}, {"query", query},
          {"headers", headers}, {"body", body_entry(req)}, {"status", status}};
}

bool RequestLog::open(const std::string& path) {
  if (path.empty()) return true;
  std::lock_guard lock(mutex_);
  out_.open(path, std::ios::out | std::ios::app);
  return static_cast<bool>(out_);
}

void RequestLog::write(const httplib::Request& req, int status, const std::string& time) {
  std::lock_guard lock(mutex_);
  if (!out_.is_open()) return;
  // Bodies, paths and headers may hold any bytes: what is not UTF-8 is
  // written as U+FFFD. Flushed per line: tests read the file while the
  // simulator runs.
  try {
    out_ << request_log_entry(req, status, time).dump(-1, ' ', false, json::error_handler_t::replace) << '\n'
         << std::flush;
  } catch (const std::exception& e) {
    // Runs after the route, outside the server's exception handling: a line
    // that cannot be made must not end the simulator.
    std::cerr << "qel-sim: cannot log " << req.method << " request: " << e.what() << "\n";
  }
}

}  // namespace qelsim
