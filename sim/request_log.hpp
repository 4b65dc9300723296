#pragma once
// The request log: one JSON object per line for every API request (admin
// requests are left out), so tests can check what a client sent:
//   {"time": "...", "method": "POST", "path": "/qel/api/orgs/o/sddcs",
//    "query": {"validateOnly": "true"}, "headers": {"content-type": "..."},
//    "body": {...}, "status": 201}
// Header names are lower-case. Secret values (access and refresh tokens,
// authorisation headers, cookies, members named like passwords or tokens)
// are written as "<redacted>".
#include <httplib.h>

#include <fstream>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace qelsim {

class RequestLog {
 public:
  // An empty path logs nothing.
  bool open(const std::string& path);

  void write(const httplib::Request& req, int status, const std::string& time);

 private:
  std::mutex mutex_;
  std::ofstream out_;
};

// The entry written for one request (exposed for tests of the redaction).
nlohmann::json request_log_entry(const httplib::Request& req, int status, const std::string& time);

}  // namespace qelsim
