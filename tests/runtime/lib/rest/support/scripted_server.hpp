// A bare TCP server on 127.0.0.1 that hands each connection to a script of
// the test (drip a reply, reset the connection, answer a huge body), for
// tests of how the client copes with peers that misbehave. Each connection
// runs on its own thread; a script should return once `stopping` is set,
// which the destructor does before it joins them.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "runtime/lib/rest/support/loopback_socket.hpp"

namespace plix::rest::testing {

class ScriptedServer {
 public:
  using Script = std::function<void(int conn, const std::atomic<bool>& stopping)>;

  explicit ScriptedServer(Script script) : script_(std::move(script)) {
    const LoopbackSocket socket = ListenOnLoopback();
    fd_ = socket.fd;
    port_ = socket.port;
    acceptor_ = std::thread([this] { Accept(); });
  }
  ~ScriptedServer() {
    stopping_ = true;
    acceptor_.join();
    std::lock_guard lock(mutex_);
    for (auto& t : connections_) t.join();
    ::close(fd_);
  }
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int Connections() const { return accepted_; }

  // Reads until the end of a request head, or until nothing comes for a while.
  static std::string ReadHead(int conn) {
    std::string data;
    char buffer[4096];
    while (data.find("\r\n\r\n") == std::string::npos) {
      pollfd p{conn, POLLIN, 0};
      if (::poll(&p, 1, 2000) <= 0) break;
      const ssize_t n = ::recv(conn, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      data.append(buffer, static_cast<std::size_t>(n));
    }
    return data;
  }
  static bool Send(int conn, std::string_view bytes) {
    return ::send(conn, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // The close after the script then sends a TCP reset instead of an
  // orderly end.
  static void ResetOnClose(int conn) {
    linger l{1, 0};
    ::setsockopt(conn, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  }
  // Sleeps for `d` in short steps; false once stopping.
  static bool Pause(std::chrono::milliseconds d, const std::atomic<bool>& stopping) {
    for (auto left = d; left.count() > 0 && !stopping; left -= std::chrono::milliseconds(20)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return !stopping;
  }

 private:
  void Accept() {
    while (!stopping_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const int conn = ::accept(fd_, nullptr, nullptr);
      if (conn < 0) continue;
      ++accepted_;
      std::lock_guard lock(mutex_);
      connections_.emplace_back([this, conn] {
        script_(conn, stopping_);
        ::close(conn);
      });
    }
  }

  Script script_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> accepted_{0};
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<std::thread> connections_;
};

}  // namespace plix::rest::testing
