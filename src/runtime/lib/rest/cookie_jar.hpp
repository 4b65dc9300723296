#pragma once

#include <mutex>

namespace plix::rest {

// An in-memory cookie store shared by every request of the clients that
// hold it; safe for concurrent requests.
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
  std::mutex mutex_;
};

}  // namespace plix::rest
