// Without libcurl on the machine the plugin still starts, and every call
// fails the way libcurl reports failure, the reason logged once.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "curl_on_demand/curl_library.hpp"

// In place of libcurl's name: a library that is not there.
const char* qel::curl_on_demand::LibraryName() { return "libcurl-not-installed.so.0"; }

namespace {

// LibraryName is defined above for this test program alone, so the load fails on a machine that
// has libcurl too. Each row pairs a call with its expected failure value: CURLE_FAILED_INIT for
// the calls that return a CURLcode, null for those that return a handle, list or string,
// CURLSHE_INVALID for the share calls and CURLUE_OUT_OF_MEMORY for the URL calls.
TEST(CurlMissing, EveryCallFailsAsLibcurlWouldAndTheReasonIsLoggedOnce) {
  struct Case {
    const char* call;
    std::function<bool()> failed;
  };
  // Lives outside the table because the curl_url_get row captures it by reference; the last check
  // needs it still null after that failed call.
  char* part = nullptr;
  const std::vector<Case> cases = {
      {"curl_global_init", [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_FAILED_INIT; }},
      {"curl_easy_init", [] { return curl_easy_init() == nullptr; }},
      {"curl_easy_perform", [] { return curl_easy_perform(nullptr) == CURLE_FAILED_INIT; }},
      {"curl_easy_setopt", [] { return curl_easy_setopt(nullptr, CURLOPT_URL, "http://x/") == CURLE_FAILED_INIT; }},
      {"curl_easy_getinfo",
       [] {
         long status = 0;
         return curl_easy_getinfo(nullptr, CURLINFO_RESPONSE_CODE, &status) == CURLE_FAILED_INIT;
       }},
      {"curl_easy_strerror", [] { return std::string(curl_easy_strerror(CURLE_OK)) == "libcurl could not be loaded"; }},
      {"curl_easy_escape", [] { return curl_easy_escape(nullptr, "a b", 0) == nullptr; }},
      {"curl_slist_append", [] { return curl_slist_append(nullptr, "X: 1") == nullptr; }},
      {"curl_share_init", [] { return curl_share_init() == nullptr; }},
      {"curl_share_setopt",
       [] { return curl_share_setopt(nullptr, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE) == CURLSHE_INVALID; }},
      {"curl_share_cleanup", [] { return curl_share_cleanup(nullptr) == CURLSHE_INVALID; }},
      {"curl_url", [] { return curl_url() == nullptr; }},
      {"curl_url_set", [] { return curl_url_set(nullptr, CURLUPART_URL, "http://x/", 0) == CURLUE_OUT_OF_MEMORY; }},
      {"curl_url_get", [&part] { return curl_url_get(nullptr, CURLUPART_HOST, &part, 0) == CURLUE_OUT_OF_MEMORY; }},
      {"curl_url_strerror",
       [] { return std::string(curl_url_strerror(CURLUE_BAD_SCHEME)) == "libcurl could not be loaded"; }},
  };
  ::testing::internal::CaptureStderr();
  for (const Case& c : cases) EXPECT_TRUE(c.failed()) << c.call;
  // Calls that return nothing do nothing.
  curl_easy_cleanup(nullptr);
  curl_easy_reset(nullptr);
  curl_free(nullptr);
  curl_slist_free_all(nullptr);
  curl_url_cleanup(nullptr);
  // Ends the capture only after the calls without a result, so a second log line from one of those
  // would be counted as well.
  const std::string log = ::testing::internal::GetCapturedStderr();
  const std::string reason = "[ERROR] cannot load libcurl-not-installed.so.0: ";
  // Has to stop the test on failure: the next line searches from this position plus one, and npos
  // plus one wraps round to 0.
  ASSERT_NE(log.find(reason), std::string::npos) << log;
  // Looks for a second copy of the reason, starting one character past the first.
  EXPECT_EQ(log.find(reason, log.find(reason) + 1), std::string::npos) << log;
  EXPECT_EQ(part, nullptr);
}

}  // namespace
