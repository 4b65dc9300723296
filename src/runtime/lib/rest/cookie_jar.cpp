/*
 * Sets up a curl share handle so that requests on several threads use one set of cookies and
 * connections, with curl calling back into the jar's mutexes.
 */
#include "runtime/lib/rest/cookie_jar.hpp"

#include <curl/curl.h>

#include "runtime/lib/rest/curl_global.hpp"

namespace plix::rest {

CookieJar::CookieJar() {
  EnsureCurlGlobalInit();
  CURLSH* share = curl_share_init();
  curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &CookieJar::Lock);
  curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &CookieJar::Unlock);
  curl_share_setopt(share, CURLSHOPT_USERDATA, this);
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
  share_ = share;
}

// Members outlive the destructor body, so the mutexes still exist if curl locks during cleanup.
CookieJar::~CookieJar() { curl_share_cleanup(static_cast<CURLSH*>(share_)); }

namespace {

std::size_t Slot(int data, std::size_t slots) {
  // A kind outside the array, such as -1 or 16, uses mutex 0; Lock and Unlock must map alike.
  return data >= 0 && static_cast<std::size_t>(data) < slots ? static_cast<std::size_t>(data) : 0;
}

}  // namespace

void CookieJar::Lock(void*, int data, int, void* self) {
  auto& mutexes = static_cast<CookieJar*>(self)->mutexes_;
  mutexes[Slot(data, mutexes.size())].lock();
}

void CookieJar::Unlock(void*, int data, void* self) {
  auto& mutexes = static_cast<CookieJar*>(self)->mutexes_;
  mutexes[Slot(data, mutexes.size())].unlock();
}

}  // namespace plix::rest
