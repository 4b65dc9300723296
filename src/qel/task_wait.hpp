// The one wait every resource uses for a service task: poll the task
// through the SDK's retry helper (first call at once, then 0.5 s doubling
// to 10 s, the last "not finished" message when the timeout passes) until it
// finishes, fails, or the host asks the provider to stop.
//
// - "FINISHED": the wait runs `onFinished` and ends with its result.
// - "FAILED" or "CANCELED": such a task can never finish, so the wait ends at
//   once, non-retryable, with the "not finished" message for that status,
//   followed by ": " and the task's own error message when it carries one.
// - any other status, an absent one included (read as ""): poll again.
// - a failed look-up that says nothing about the task (the service or a
//   proxy busy or restarting: 429, 502, 503, 504; a connection refused or
//   broken off; a time-out) is polled again until the timeout, which then
//   ends the wait with `pollFailed`'s message; a 500 likewise, but for at
//   most kServerErrorWindow from the first of a run of them. Any other
//   failed look-up (400, 403, 404, a reply that cannot be read) ends the
//   wait with `pollFailed` at once. Where the wait renews, the
//   unauthenticated error renews the wrapper's access token and polls again
//   at once.
// - the same holds for `onFinished` (the read after the task finished): a
//   failure of its last call of the first kind runs it again after the
//   pause, with its error as the wait's last one.
//
// Each poll writes one progress line that the host shows with TF_LOG=INFO.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "qel/clientconnector.hpp"
#include "runtime/lib/rest/exchange_record.hpp"
#include "services/client/call_error.hpp"
#include "services/qel/draas/model/task.hpp"
#include "services/qel/model/task.hpp"
#include "tfplugin/context.hpp"
#include "tfplugin/diagnostics.hpp"
#include "tfplugin/retry.hpp"

namespace qel {

inline constexpr const char* kTaskFinished = "FINISHED";
inline constexpr const char* kTaskFailed = "FAILED";
inline constexpr const char* kTaskCanceled = "CANCELED";
// The retry message after a renewal of the access token.
inline constexpr const char* kRenewedRetryMessage = "Instance creation still in progress";
// How long a run of 500 replies is polled through: a 500 may be a passing
// fault or the service's lasting answer.
inline constexpr std::chrono::minutes kServerErrorWindow{10};

// What one poll of a task tells the wait; both kinds of task (the core one
// and the disaster-recovery one) reduce to it.
struct TaskProgress {
  std::string status;        // "" when the task carries none
  std::string errorMessage;  // the task's own error text, "" when none
  std::optional<std::int64_t> progressPercent;
  std::string phaseInProgress;
  std::optional<std::int64_t> estimatedRemainingMinutes;
};

TaskProgress taskProgressOf(const services::model::Task& task);
TaskProgress taskProgressOf(const services::draas::model::Task& task);

using TaskPoll = std::function<std::expected<TaskProgress, services::client::CallError>()>;

struct TaskWait {
  // Names the wait in its progress lines, e.g. "qel_sddc create".
  std::string operation;
  std::string taskId;
  std::chrono::milliseconds timeout{0};
  // One look-up of the task.
  TaskPoll poll;
  // The non-retryable error of a failed look-up, from the error's text.
  std::function<std::string(const std::string& errorText)> pollFailed;
  // Followed by the status: "Expected instance to be created but was in state ".
  std::string notFinishedPrefix;
  // Runs once the task has finished; its result ends the wait. Unset: success.
  std::function<tfplugin::Result()> onFinished;
  // Set: the unauthenticated error renews this wrapper's access token (log
  // "Auth error..."; a failed renewal ends the wait with "Error
  // authenticating in DALO: %s") and the next poll goes on.
  ConnectorWrapper* renewOnUnauthenticated = nullptr;
};

// What a failed call of a wait says about its task.
enum class CallFailureKind {
  kPassing,      // nothing: the service was unreachable or busy; ask again
  kServerError,  // a 500: ask again for a bounded while
  kFinal,        // about the task or the request: the wait ends
};

// From the call's last HTTP exchange when there was one, else from the
// call's standard error (null when the failure was not a call's).
CallFailureKind callFailureKind(const std::optional<plix::rest::ExchangeOutcome>& lastExchange,
                                const services::client::CallError* error);

tfplugin::Result waitForTask(const tfplugin::Context& ctx, const TaskWait& wait);
// The same on a given clock (tests).
tfplugin::Result waitForTask(const tfplugin::Context& ctx, const TaskWait& wait, const tfplugin::RetryClock& clock);

// The progress line of one poll (without the level word).
std::string taskProgressLine(const TaskWait& wait, const TaskProgress& progress);

}  // namespace qel
