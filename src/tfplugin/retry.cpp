#include "tfplugin/retry.hpp"

#include <algorithm>

namespace tfplugin {

namespace {

constexpr std::chrono::milliseconds kFirstPause{500};
constexpr std::chrono::milliseconds kLongestPause{10'000};

Result Stopped(const std::string& last_error) {
  return Fail(kRetryStoppedPrefix + (last_error.empty() ? std::string("no attempt made") : last_error));
}

// A step runs under the wait's deadline, on the steady clock whatever clock
// the wait counts on, so that a call it makes cannot outlast the wait.
StepResult RunStep(const Context& ctx, const RetryStep& step, std::chrono::steady_clock::duration left) {
  const Context::DeadlineScope scope(ctx, std::chrono::steady_clock::now() + left);
  return step();
}

}  // namespace

StepResult RetryDone() { return StepResult(StepResult::Kind::Done, Ok()); }
StepResult RetryableError(std::string message) { return StepResult(StepResult::Kind::Retry, Fail(std::move(message))); }
StepResult NonRetryableError(Result failure) {
  // A failure without an error would end the wait as a success in disguise.
  if (failure) failure.Add(Diagnostic{.summary = "the wait ended with an error that carried no message"});
  return StepResult(StepResult::Kind::Fail, std::move(failure));
}

Result Retry(const Context& ctx, std::chrono::milliseconds timeout, const RetryStep& step, const RetryClock& clock) {
  using std::chrono::milliseconds;
  const auto deadline = clock.now() + timeout;
  auto pause = kFirstPause;
  Result last_error;
  for (;;) {
    if (ctx.Stopped()) return Stopped(last_error.Message());
    StepResult result = RunStep(ctx, step, deadline - clock.now());
    if (result.done()) return Ok();
    if (!result.retryable()) return std::move(result).error();
    last_error = std::move(result).error();

    const auto now = clock.now();
    if (now >= deadline) return last_error;
    // The last pause is cut short so that one more call lands on the deadline.
    const auto wait = std::min(pause, std::chrono::ceil<milliseconds>(deadline - now));
    if (!clock.sleep(ctx, wait)) return Stopped(last_error.Message());
    pause = std::min(pause * 2, kLongestPause);
  }
}

Result Retry(const Context& ctx, std::chrono::milliseconds timeout, const RetryStep& step) {
  static const RetryClock steady{
      .now = [] { return std::chrono::steady_clock::now(); },
      .sleep = [](const Context& c, std::chrono::milliseconds pause) { return c.SleepFor(pause); },
  };
  return Retry(ctx, timeout, step, steady);
}

}  // namespace tfplugin
