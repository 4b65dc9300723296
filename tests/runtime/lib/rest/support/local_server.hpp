// Real HTTP and HTTPS servers on 127.0.0.1 for client tests. Each records
// the requests it receives exactly as they arrived (header names with the
// capitalisation on the wire) and answers through a handler of the test.
#pragma once

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "runtime/lib/rest/support/self_signed_certificate.hpp"

namespace plix::rest::testing {

struct ReceivedRequest {
  std::string method;
  std::string target;  // path and query exactly as sent
  std::string path;    // decoded path
  std::vector<std::pair<std::string, std::string>> headers;  // names as sent
  std::string body;

  // The value of the header whose name is exactly `name` (case-sensitive).
  std::string Header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
      if (key == name) return value;
    }
    return {};
  }
  bool HasHeaderIgnoringCase(const std::string& name) const {
    for (const auto& [key, value] : headers) {
      if (strcasecmp(key.c_str(), name.c_str()) == 0) return true;
    }
    return false;
  }
};

using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

class LocalServer {
 public:
  // Plain HTTP when `tls` is null, HTTPS with that certificate otherwise.
  // `workers` > 0 sets how many requests the server handles at once.
  // `requestsPerConnection` > 1 keeps connections open for that many
  // requests; its clients must then close them before the server stops.
  explicit LocalServer(Handler handler, const SelfSignedCertificate* tls = nullptr, std::size_t workers = 0,
                       std::size_t requestsPerConnection = 1)
      : handler_(std::move(handler)) {
    if (tls != nullptr) {
      server_ = std::make_unique<httplib::SSLServer>(tls->Certificate(), tls->Key());
    } else {
      server_ = std::make_unique<httplib::Server>();
    }
    scheme_ = tls != nullptr ? "https" : "http";
    // One request per connection, announced with "Connection: close":
    // stopping the server would otherwise wait out the keep-alive time of
    // every idle client connection.
    server_->set_keep_alive_max_count(requestsPerConnection);
    if (workers > 0) server_->new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
    // Per-method routes, not a pre-routing hook: the server reads request
    // bodies only for routed requests (and never for GET).
    auto route = [this](const httplib::Request& req, httplib::Response& res) {
      Record(req);
      handler_(req, res);
    };
    server_->Get(".*", route);
    server_->Post(".*", route);
    server_->Put(".*", route);
    server_->Patch(".*", route);
    server_->Delete(".*", route);
    server_->Options(".*", route);
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("cannot bind a local test server");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LocalServer() {
    server_->stop();
    thread_.join();
  }
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  // "http://127.0.0.1:<port>" (or https), no trailing slash.
  std::string BaseUrl() const { return scheme_ + "://127.0.0.1:" + std::to_string(port_); }
  // The same server named by host name, for certificate checks.
  std::string LocalhostUrl() const { return scheme_ + "://localhost:" + std::to_string(port_); }
  int Port() const { return port_; }

  std::vector<ReceivedRequest> Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  void Record(const httplib::Request& req) {
    ReceivedRequest r{req.method, req.target, req.path, {}, req.body};
    for (const auto& [key, value] : req.headers) {
      // The server adds these itself; they were not sent.
      if (key == "REMOTE_ADDR" || key == "REMOTE_PORT" || key == "LOCAL_ADDR" || key == "LOCAL_PORT") continue;
      r.headers.emplace_back(key, value);
    }
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(r));
  }

  Handler handler_;
  std::unique_ptr<httplib::Server> server_;
  std::string scheme_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<ReceivedRequest> requests_;
};

// A port on 127.0.0.1 with nothing listening: connecting to it is refused.
inline int RefusedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

// A TCP listener that accepts connections and never answers, for tests of
// connect and handshake time limits.
class SilentListener {
 public:
  SilentListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 16);  // the kernel completes the TCP handshake; nobody reads
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
  }
  ~SilentListener() { ::close(fd_); }
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;
  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace plix::rest::testing
