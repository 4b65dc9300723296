// A local HTTP server for client tests: it records every request it receives
// and answers each with one configured status and body.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace qel::services::testing {

struct RecordedRequest {
  std::string method;
  std::string path;                               // decoded path, no query
  std::string target;                             // raw path and query as sent
  std::multimap<std::string, std::string> query;  // decoded query items
  std::map<std::string, std::string> headers;     // names lower-cased
  std::string body;
};

class RecordingServer {
 public:
  RecordingServer();
  ~RecordingServer();
  RecordingServer(const RecordingServer&) = delete;
  RecordingServer& operator=(const RecordingServer&) = delete;

  // Base URL of the server, "http://127.0.0.1:<port>", without a trailing slash.
  std::string BaseUrl() const;

  // Every following request is answered with this status and JSON body.
  void Reply(int status, std::string body);

  std::vector<RecordedRequest> Requests() const;
  void Clear();

 private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  int status_ = 200;
  std::string body_ = "{}";
  std::vector<RecordedRequest> requests_;
};

}  // namespace qel::services::testing
