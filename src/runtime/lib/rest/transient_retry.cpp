/*
 * Stateless rules for resending: the current time and the try number come in as arguments, and
 * nothing here sleeps or sends. RetryAfter reads the pause from the reply, BackoffBefore computes
 * one from the settings; neither cuts its result to the budget.
 */
#include "runtime/lib/rest/transient_retry.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <string>

namespace plix::rest {

bool IsIdempotentMethod(std::string_view method) {
  return method == "GET" || method == "HEAD" || method == "OPTIONS" || method == "TRACE" || method == "PUT";
}

bool IsTransientStatus(long status) { return status == 429 || status == 502 || status == 503 || status == 504; }

std::optional<std::chrono::milliseconds> RetryAfter(const HttpHeaders& headers,
                                                    std::chrono::system_clock::time_point now) {
  const std::optional<std::string> header = headers.Get("Retry-After");
  if (!header || header->empty()) return std::nullopt;
  const std::string& value = *header;
  if (std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    long long seconds = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    // A number too large to hold asks for longer than any retry budget.
    if (ec == std::errc::result_out_of_range || seconds > 86400LL * 365) return std::chrono::hours(24 * 365);
    if (ec != std::errc() || end != value.data() + value.size()) return std::nullopt;
    return std::chrono::seconds(seconds);
  }
  const time_t at = curl_getdate(value.c_str(), nullptr);
  if (at == -1) return std::nullopt;
  const auto pause = std::chrono::system_clock::from_time_t(at) - now;
  // Rounding up keeps the wait from ending before the named date: 1.2 ms becomes 2 ms.
  return std::max(std::chrono::milliseconds(0), std::chrono::ceil<std::chrono::milliseconds>(pause));
}

std::chrono::milliseconds BackoffBefore(int nextAttempt, const TransientRetrySettings& settings) {
  std::chrono::milliseconds pause = settings.firstPause;
  // With a firstPause of 1 s, try 2 waits 1 s and try 4 waits 4 s. Doubling stops once the pause
  // reaches the budget, which bounds it for large try numbers, yet the result may exceed it: 32 s
  // for a budget of 30 s.
  for (int i = 2; i < nextAttempt && pause < settings.budget; ++i) pause *= 2;
  return pause;
}

}  // namespace plix::rest
