// When a request may be sent more than once, and how long to wait before
// the next try: the rules behind the HTTP client's resends.
//
// Only idempotent requests are ever sent twice: a second POST could create
// a second SDDC. Those meet a pooled connection only if they can stand a
// resend; the others always go on a new connection (see http_client.cpp).
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "runtime/lib/rest/http_headers.hpp"

namespace plix::rest {

// Retries of an idempotent request whose reply says "try again later"
// (429, 502, 503, 504) or whose connection broke off: at most `maxAttempts`
// tries in all, pauses of `firstPause`, doubling after each try, or what the
// reply's Retry-After asks for; no try starts later than `budget` after the
// first one began. A Retry-After beyond that ends the retries.
struct TransientRetrySettings {
  int maxAttempts = 4;  // 1: no retries
  std::chrono::milliseconds firstPause{std::chrono::seconds(1)};
  std::chrono::milliseconds budget{std::chrono::seconds(30)};
};

// GET, HEAD, OPTIONS, TRACE and PUT: the idempotent methods of HTTP, less
// DELETE, which this service answers by starting a task (a second one is
// refused or starts another).
bool IsIdempotentMethod(std::string_view method);

// 429, 502, 503 and 504: the service or a proxy in front of it is busy or
// restarting, and has not acted on the request.
bool IsTransientStatus(long status);

// The pause a reply's Retry-After header asks for: a number of seconds, or
// an HTTP date (a date already past asks for none). Nothing when the header
// is absent or unreadable.
std::optional<std::chrono::milliseconds> RetryAfter(const HttpHeaders& headers,
                                                    std::chrono::system_clock::time_point now);

// The pause before try number `nextAttempt` (2 for the first retry) when
// the reply names none.
std::chrono::milliseconds BackoffBefore(int nextAttempt, const TransientRetrySettings& settings);

}  // namespace plix::rest
