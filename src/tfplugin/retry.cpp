#include "tfplugin/retry.hpp"

#include <algorithm>

namespace tfplugin {

namespace {

constexpr std::chrono::milliseconds kFirstPause{500};
constexpr std::chrono::milliseconds kLongestPause{10'000};

Result Stopped(const std::string& lastError) {
  return Fail(kRetryStoppedPrefix + (lastError.empty() ? std::string("no attempt made") : lastError));
}

// The least time a step gets: the last look lands on the deadline itself,
// and it must still be able to ask, so that a wait that runs out ends with
// the task's last state rather than with a call refused for want of time.
constexpr std::chrono::milliseconds kLeastStepTime{2'000};

// A step runs under the wait's deadline (at least kLeastStepTime away), on
// the steady clock whatever clock the wait counts on, so that a call it
// makes cannot outlast the wait by more than that.
StepResult RunStep(const Context& ctx, const RetryStep& step, std::chrono::steady_clock::duration left) {
  const auto granted = std::max<std::chrono::steady_clock::duration>(left, kLeastStepTime);
  const Context::DeadlineScope scope(ctx, std::chrono::steady_clock::now() + granted);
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
  Result lastError;
  for (;;) {
    if (ctx.Stopped()) return Stopped(lastError.Message());
    StepResult result = RunStep(ctx, step, deadline - clock.now());
    if (result.done()) return Ok();
    if (!result.retryable()) return std::move(result).error();
    lastError = std::move(result).error();

    const auto now = clock.now();
    if (now >= deadline) return lastError;
    // The last pause is cut short so that one more call lands on the deadline.
    const auto wait = std::min(pause, std::chrono::ceil<milliseconds>(deadline - now));
    if (!clock.sleep(ctx, wait)) return Stopped(lastError.Message());
    pause = std::min(pause * 2, kLongestPause);
  }
}

const RetryClock& SteadyRetryClock() {
  static const RetryClock steady{
      .now = [] { return std::chrono::steady_clock::now(); },
      .sleep = [](const Context& c, std::chrono::milliseconds pause) { return c.SleepFor(pause); },
  };
  return steady;
}

Result Retry(const Context& ctx, std::chrono::milliseconds timeout, const RetryStep& step) {
  return Retry(ctx, timeout, step, SteadyRetryClock());
}

}  // namespace tfplugin
