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

}  // namespace tfplugin
