#include "tfplugin/retry.hpp"

#include <algorithm>

namespace tfplugin {

namespace {

constexpr std::chrono::milliseconds kFirstPause{500};
constexpr std::chrono::milliseconds kLongestPause{10'000};

Status Stopped(const std::string& last_error) {
  return Fail(kRetryStoppedPrefix + (last_error.empty() ? std::string("no attempt made") : last_error));
}

}  // namespace

Status Retry(const Context& ctx, std::chrono::milliseconds timeout, const RetryStep& step, const RetryClock& clock) {
  using std::chrono::milliseconds;
  const auto deadline = clock.now() + timeout;
  auto pause = kFirstPause;
  std::string last_error;
  for (;;) {
    if (ctx.Stopped()) return Stopped(last_error);
    auto result = step();
    if (!result) return Ok();
    if (!result->retryable) return Fail(std::move(result->message));
    last_error = std::move(result->message);

    const auto now = clock.now();
    if (now >= deadline) return Fail(last_error);
    // The last pause is cut short so that one more call lands on the deadline.
    const auto wait = std::min(pause, std::chrono::ceil<milliseconds>(deadline - now));
    if (!clock.sleep(ctx, wait)) return Stopped(last_error);
    pause = std::min(pause * 2, kLongestPause);
  }
}

Status Retry(const Context& ctx, std::chrono::milliseconds timeout, const RetryStep& step) {
  static const RetryClock steady{
      .now = [] { return std::chrono::steady_clock::now(); },
      .sleep = [](const Context& c, std::chrono::milliseconds pause) { return c.SleepFor(pause); },
  };
  return Retry(ctx, timeout, step, steady);
}

}  // namespace tfplugin
