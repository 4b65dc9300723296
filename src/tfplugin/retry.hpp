// Calls a step until it succeeds, fails for good, or the timeout passes.
// The first call is immediate; pauses start at 0.5 s and double up to 10 s.
// When the timeout passes the last retryable error is returned. A stop of
// the context ends the wait at once.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "tfplugin/context.hpp"
#include "tfplugin/diagnostics.hpp"

namespace tfplugin {

struct RetryError {
  std::string message;
  bool retryable = false;
};

inline RetryError RetryableError(std::string message) { return {std::move(message), true}; }
inline RetryError NonRetryableError(std::string message) { return {std::move(message), false}; }

// nullopt: the step succeeded.
using RetryStep = std::function<std::optional<RetryError>()>;

Status Retry(const Context& ctx, std::chrono::milliseconds timeout, const RetryStep& step);

// The clock and the pause the retry helper uses; tests hand in fake ones.
struct RetryClock {
  std::function<std::chrono::steady_clock::time_point()> now;
  // Pauses for the given time; false when the context was stopped.
  std::function<bool(const Context& ctx, std::chrono::milliseconds pause)> sleep;
};

// Retry on the given clock; Retry above uses the steady clock and the
// context's stoppable sleep.
Status Retry(const Context& ctx, std::chrono::milliseconds timeout, const RetryStep& step, const RetryClock& clock);

// What a retry returns when the host's stop request ended the wait.
inline constexpr const char* kRetryStoppedPrefix = "stopped by the host while waiting: ";

}  // namespace tfplugin
