// A bare TCP server that keeps each request's bytes exactly as they came
// off the wire (request line, header lines, body), for checks that a
// higher-level server would hide: header spelling, bodies on GET, empty
// header values. It answers every request with one fixed reply and closes
// the connection.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/lib/rest/support/loopback_socket.hpp"

namespace plix::rest::testing {

class RawCaptureServer {
 public:
  explicit RawCaptureServer(std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
      : reply_(std::move(reply)) {
    const LoopbackSocket socket = ListenOnLoopback();
    fd_ = socket.fd;
    port_ = socket.port;
    thread_ = std::thread([this] { Serve(); });
  }
  ~RawCaptureServer() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  RawCaptureServer(const RawCaptureServer&) = delete;
  RawCaptureServer& operator=(const RawCaptureServer&) = delete;

  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // Reads one request from a connection: the head, then as many body bytes
  // as Content-Length announces.
  static std::string ReadRequest(int conn) {
    std::string data;
    char buffer[4096];
    std::size_t need = std::string::npos;
    while (need == std::string::npos || data.size() < need) {
      pollfd p{conn, POLLIN, 0};
      if (::poll(&p, 1, 2000) <= 0) break;
      ssize_t n = ::recv(conn, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      data.append(buffer, static_cast<std::size_t>(n));
      const auto headEnd = data.find("\r\n\r\n");
      if (need == std::string::npos && headEnd != std::string::npos) {
        need = headEnd + 4 + ContentLength(data.substr(0, headEnd));
      }
    }
    return data;
  }

  // Each request as raw text: head, blank line, body.
  std::vector<std::string> Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  void Serve() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      int conn = ::accept(fd_, nullptr, nullptr);
      if (conn < 0) continue;
      std::string data = ReadRequest(conn);
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(data);
      }
      ::send(conn, reply_.data(), reply_.size(), MSG_NOSIGNAL);
      ::close(conn);
    }
  }

  static std::size_t ContentLength(const std::string& head) {
    std::string lower;
    for (char c : head) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    const auto at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos) return 0;
    return std::strtoul(head.c_str() + at + 17, nullptr, 10);
  }

  std::string reply_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
};

}  // namespace plix::rest::testing
