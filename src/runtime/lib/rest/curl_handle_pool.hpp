#pragma once

#include <mutex>
#include <vector>

namespace plix::rest::detail {

// Idle transfer handles kept for reuse, so that connections (and their TLS
// sessions) stay open between requests. A handle is used by one request at
// a time; the pool itself is safe to use from any thread.
class CurlHandlePool {
 public:
  class Lease {
   public:
    Lease(CurlHandlePool& pool, void* handle) : pool_(&pool), handle_(handle) {}
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease() {
      if (discard_)
        Destroy(handle_);
      else
        pool_->Release(handle_);
    }
    void* get() const noexcept { return handle_; }
    // The handle is destroyed at the end instead of going back to the pool.
    void DiscardAfterUse() noexcept { discard_ = true; }

   private:
    CurlHandlePool* pool_;
    void* handle_;
    bool discard_ = false;
  };

  CurlHandlePool() = default;
  CurlHandlePool(const CurlHandlePool&) = delete;
  CurlHandlePool& operator=(const CurlHandlePool&) = delete;
  ~CurlHandlePool();

  // A handle reset to default options; null when none can be created.
  void* Acquire();
  void Release(void* handle);
  static void Destroy(void* handle);

 private:
  static constexpr std::size_t kMaxIdle = 16;
  std::mutex mutex_;
  std::vector<void*> idle_;
};

}  // namespace plix::rest::detail
