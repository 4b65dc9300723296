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
  share_ = share;
}

CookieJar::~CookieJar() { curl_share_cleanup(static_cast<CURLSH*>(share_)); }

// One lock for all shared data: the share holds cookies only.
void CookieJar::Lock(void*, int, int, void* self) { static_cast<CookieJar*>(self)->mutex_.lock(); }

void CookieJar::Unlock(void*, int, void* self) { static_cast<CookieJar*>(self)->mutex_.unlock(); }

}  // namespace plix::rest
