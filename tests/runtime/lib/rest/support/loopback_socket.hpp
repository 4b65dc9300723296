// A listening TCP socket on 127.0.0.1 with a port of the kernel's choice,
// for the bare test servers.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

namespace plix::rest::testing {

struct LoopbackSocket {
  int fd = -1;
  int port = 0;
};

inline LoopbackSocket ListenOnLoopback(int backlog = 16) {
  LoopbackSocket s;
  s.fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(s.fd, backlog);
  socklen_t len = sizeof addr;
  ::getsockname(s.fd, reinterpret_cast<sockaddr*>(&addr), &len);
  s.port = ntohs(addr.sin_port);
  return s;
}

}  // namespace plix::rest::testing
