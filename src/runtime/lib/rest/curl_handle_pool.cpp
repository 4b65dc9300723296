/*
 * Hands out curl easy handles, the last returned first, and takes them back reset, creating one
 * only when none is idle.
 */
#include "runtime/lib/rest/curl_handle_pool.hpp"

#include <curl/curl.h>

#include "runtime/lib/rest/curl_global.hpp"

namespace plix::rest::detail {

CurlHandlePool::~CurlHandlePool() {
  for (void* handle : idle_) Destroy(handle);
}

void CurlHandlePool::Destroy(void* handle) {
  if (handle != nullptr) curl_easy_cleanup(static_cast<CURL*>(handle));
}

void* CurlHandlePool::Acquire() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      void* handle = idle_.back();
      idle_.pop_back();
      return handle;
    }
  }
  // Creation runs outside the lock, so other threads can use the pool meanwhile.
  EnsureCurlGlobalInit();
  return curl_easy_init();
}

void CurlHandlePool::Release(void* handle) {
  if (handle == nullptr) return;
  // Reset keeps the handle's open connections and caches, drops its options.
  curl_easy_reset(static_cast<CURL*>(handle));
  {
    std::lock_guard lock(mutex_);
    if (idle_.size() < kMaxIdle) {
      idle_.push_back(handle);
      return;
    }
  }
  // Reached when kMaxIdle handles are already waiting; the surplus one is closed outside the lock.
  Destroy(handle);
}

}  // namespace plix::rest::detail
