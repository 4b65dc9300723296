#include "runtime/lib/rest/curl_global.hpp"

#include <curl/curl.h>

#include <mutex>

namespace plix::rest {

void EnsureCurlGlobalInit() {
  static std::once_flag once;
  // Never cleaned up: requests may still run on other threads at exit.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace plix::rest
