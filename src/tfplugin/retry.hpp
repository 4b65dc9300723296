// Calls a step until it succeeds, fails for good, or the timeout passes.
// The first call is immediate; pauses start at 0.5 s and double up to 10 s.
// When the timeout passes the last retryable error is returned. A stop of
// the context ends the wait at once. While a step runs, the context's
// Deadline() is the end of the wait, which bounds the calls the step makes.
//
// Every way out of a step has the same type, so a step's return type is
// deduced:
//
//   return tfplugin::Retry(ctx, timeout, [&] {
//     auto task = client.Get(org, id);
//     if (!task) return tfplugin::NonRetryableError("Error describing instance: " + task.error().Text());
//     if (task->Status == "FINISHED") return tfplugin::RetryDone();
//     return tfplugin::RetryableError("still in state " + task->Status.value_or(""));
//   });
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "tfplugin/context.hpp"
#include "tfplugin/diagnostics.hpp"

namespace tfplugin {

class [[nodiscard]] StepResult {
 public:
  enum class Kind { Done, Retry, Fail };

  Kind kind() const { return kind_; }
  bool done() const { return kind_ == Kind::Done; }
  bool retryable() const { return kind_ == Kind::Retry; }
  // The step's error (empty when done).
  const Result& error() const& { return error_; }
  Result error() && { return std::move(error_); }

 private:
  friend StepResult RetryDone();
  friend StepResult RetryableError(std::string message);
  friend StepResult NonRetryableError(Result failure);
  StepResult(Kind kind, Result error) : kind_(kind), error_(std::move(error)) {}

  Kind kind_;
  Result error_;
};

// The step succeeded: the wait ends with success.
StepResult RetryDone();
// Not there yet: call again after the pause; this is the error returned if
// the timeout passes first.
StepResult RetryableError(std::string message);
// The wait ends at once with this failure.
StepResult NonRetryableError(Result failure);
inline StepResult NonRetryableError(std::string message) { return NonRetryableError(Fail(std::move(message))); }
// Ends the wait with the outcome of another handler (say a read after the
// task finished): success when it succeeded, its diagnostics otherwise.
inline StepResult RetryEndWith(Result outcome) { return outcome ? RetryDone() : NonRetryableError(std::move(outcome)); }

using RetryStep = std::function<StepResult()>;

Result Retry(const Context& ctx, std::chrono::milliseconds timeout, const RetryStep& step);

// The clock and the pause the retry helper uses; tests hand in fake ones.
struct RetryClock {
  std::function<std::chrono::steady_clock::time_point()> now;
  // Pauses for the given time; false when the context was stopped.
  std::function<bool(const Context& ctx, std::chrono::milliseconds pause)> sleep;
};

// The steady clock and the context's stoppable sleep: the clock of Retry
// without one.
const RetryClock& SteadyRetryClock();

// Retry on the given clock; Retry above uses SteadyRetryClock().
Result Retry(const Context& ctx, std::chrono::milliseconds timeout, const RetryStep& step, const RetryClock& clock);

// What a retry returns when the host's stop request ended the wait.
inline constexpr const char* kRetryStoppedPrefix = "stopped by the host while waiting: ";

}  // namespace tfplugin
