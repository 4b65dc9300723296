#pragma once

#include <array>
#include <mutex>

namespace plix::rest {

// An in-memory cookie store shared by every request of the clients that
// hold it; safe for concurrent requests. It shares their open connections
// too: a request's transfer handle is not kept once it used the jar, and
// its connection would otherwise close with it.
class CookieJar {
 public:
  CookieJar();
  ~CookieJar();
  CookieJar(const CookieJar&) = delete;
  CookieJar& operator=(const CookieJar&) = delete;

  // The transport's share handle (a CURLSH*), attached to each request.
  void* ShareHandle() const noexcept { return share_; }

 private:
  static void Lock(void* handle, int data, int access, void* self);
  static void Unlock(void* handle, int data, void* self);

  void* share_;
  // One lock per kind of shared data (cookies, connections, ...): the
  // transport may hold one kind while it takes another.
  std::array<std::mutex, 16> mutexes_;
};

}  // namespace plix::rest
