#pragma once
// The simulator's HTTP(S) server: binds, serves every API group on
// cpp-httplib's thread pool, and applies what all API requests share before
// routing: added latency, injected failures, the access-token check, and the
// request log.
#include <httplib.h>

#include <expected>
#include <memory>
#include <string>
#include <thread>

#include "sim/request_log.hpp"
#include "sim/sim_context.hpp"

namespace qelsim {

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 0;  // 0: any free port
  bool tls = false;
  std::string certOut;     // with TLS: where the certificate (PEM) is written
  std::string requestLog;  // empty: no request log
  std::string stateFile;   // empty: state is not saved
  double taskSeconds = 0;
  Faults faults;
};

class SimServer {
 public:
  // Binds and starts serving on a thread of its own.
  static std::expected<std::unique_ptr<SimServer>, std::string> start(const ServerOptions& options, SimState initial);
  ~SimServer();

  int port() const { return port_; }
  // "http://127.0.0.1:PORT" or "https://...".
  const std::string& base_url() const { return ctx_.baseUrl; }

  // Stops serving and waits for requests in progress to end.
  void stop();

  // Writes the state file, when one was given.
  std::expected<void, std::string> save_state();

 private:
  SimServer() = default;
  void install_request_pipeline();

  std::unique_ptr<httplib::Server> http_;
  SimContext ctx_;
  RequestLog log_;
  std::thread listener_;
  int port_ = 0;
};

}  // namespace qelsim
