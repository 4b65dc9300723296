/*
 * Polls a service task until it ends, sorting failures into those worth another try and those that
 * end the wait. waitForTask creates one TaskWaitRun and hands its Step to the retry helper, which
 * repeats it while the result is retryable. Step polls, renews the access token if needed, and
 * runs onFinished once the task reports that it has finished. Failures of the poll, the renewal
 * and onFinished all pass through AfterFailure, which relies on callFailureKind and on the start
 * time of a run of 500s kept between steps.
 */
#include "qel/task_wait.hpp"

#include "qel/provider_log.hpp"
#include "qel/service_error_text.hpp"
#include "qel/service_errors.hpp"
#include "runtime/lib/rest/transient_retry.hpp"

namespace qel {

namespace {

// Covers the fields both task types share; an absent status or error message becomes an empty
// string, while absent numbers stay absent.
template <class T>
TaskProgress progressOfCommon(const T& task) {
  TaskProgress p;
  p.status = task.Status.value_or("");
  p.errorMessage = task.ErrorMessage.value_or("");
  p.progressPercent = task.ProgressPercent;
  p.estimatedRemainingMinutes = task.EstimatedRemainingMinutes;
  return p;
}

bool cannotFinish(const std::string& status) { return status == kTaskFailed || status == kTaskCanceled; }

// One wait's polls, with what the wait remembers between them.
class TaskWaitRun {
 public:
  TaskWaitRun(const TaskWait& wait, std::function<std::chrono::steady_clock::time_point()> now)
      : wait_(wait), now_(std::move(now)) {}

  tfplugin::StepResult Step() {
    std::optional<plix::rest::ExchangeOutcome> exchange;
    auto polled = Poll(exchange);
    // Without a wrapper to renew, an unauthenticated error falls through to the general failure
    // handling below.
    if (!polled && wait_.renewOnUnauthenticated != nullptr && isUnauthenticated(polled.error())) {
      providerLog().Info("Auth error", polled.error().Text(), kErrUnauthenticated);
      const plix::rest::ScopedExchangeRecord renewal;
      if (auto renewed = wait_.renewOnUnauthenticated->authenticate(); !renewed) {
        // The renewal is judged by its own last exchange, so a token service that answers 503 is
        // asked again later, while a refusal ends the wait.
        return AfterFailure(renewal.Last(), nullptr,
                            tfplugin::Fail("Error authenticating in DALO: " + renewed.error()));
      }
      // The new token is there: ask at once rather than after the pause.
      polled = Poll(exchange);
      // One step renews at most once. If the new token is rejected too, the retry helper's pause
      // comes before the next attempt.
      if (!polled && isUnauthenticated(polled.error())) {
        return tfplugin::RetryableError(kRenewedRetryMessage);
      }
    }
    if (!polled) {
      return AfterFailure(exchange, &polled.error(),
                          tfplugin::Fail(wait_.pollFailed(serviceErrorText(polled.error()))));
    }
    // A successful look-up ends the run of 500s, so a later one starts a fresh window.
    serverErrorsSince_.reset();
    const TaskProgress& progress = *polled;
    providerProgressLine(taskProgressLine(wait_, progress));
    if (progress.status == kTaskFinished) {
      if (!wait_.onFinished) return tfplugin::RetryDone();
      // A record of its own keeps the exchanges of onFinished apart from those of the poll. If the
      // failure is retried, the next step polls the task again before it calls onFinished again.
      const plix::rest::ScopedExchangeRecord read;
      tfplugin::Result finished = wait_.onFinished();
      if (finished) return tfplugin::RetryDone();
      return AfterFailure(read.Last(), nullptr, std::move(finished));
    }
    std::string message = wait_.notFinishedPrefix + progress.status;
    if (cannotFinish(progress.status)) {
      if (!progress.errorMessage.empty()) message += ": " + progress.errorMessage;
      return tfplugin::NonRetryableError(std::move(message));
    }
    return tfplugin::RetryableError(std::move(message));
  }

 private:
  std::expected<TaskProgress, services::client::CallError> Poll(std::optional<plix::rest::ExchangeOutcome>& exchange) {
    // The record has to exist before the call to capture its exchanges, and its last one is copied
    // out because the record ends with this function.
    const plix::rest::ScopedExchangeRecord record;
    auto polled = wait_.poll();
    exchange = record.Last();
    return polled;
  }

  tfplugin::StepResult AfterFailure(const std::optional<plix::rest::ExchangeOutcome>& exchange,
                                    const services::client::CallError* error, tfplugin::Result failure) {
    switch (callFailureKind(exchange, error)) {
      case CallFailureKind::kPassing: return Retried(std::move(failure));
      case CallFailureKind::kServerError: {
        const auto now = now_();
        if (!serverErrorsSince_) serverErrorsSince_ = now;
        // The window is measured from the first 500 of the run. With ten minutes, a 500 after 9:59
        // is retried and one at exactly 10:00 ends the wait.
        if (now - *serverErrorsSince_ < kServerErrorWindow) return Retried(std::move(failure));
        break;
      }
      case CallFailureKind::kFinal: break;
    }
    return tfplugin::NonRetryableError(std::move(failure));
  }

  tfplugin::StepResult Retried(tfplugin::Result failure) {
    providerProgressLine(wait_.operation + ": task " + wait_.taskId + ": " + failure.Message() + "; asking again");
    return tfplugin::RetryableError(failure.Message());
  }

  // Held by reference, so the wait description must outlive the run.
  const TaskWait& wait_;
  std::function<std::chrono::steady_clock::time_point()> now_;
  // The first 500 of the present run of them.
  std::optional<std::chrono::steady_clock::time_point> serverErrorsSince_;
};

}  // namespace

CallFailureKind callFailureKind(const std::optional<plix::rest::ExchangeOutcome>& lastExchange,
                                const services::client::CallError* error) {
  using plix::rest::TransportFailure;
  // With no HTTP exchange on record, the standard error is the sole evidence; when that is null as
  // well, the failure is final.
  if (!lastExchange) {
    if (error != nullptr && isUnavailable(*error)) return CallFailureKind::kPassing;
    if (error != nullptr && isInternalServerError(*error)) return CallFailureKind::kServerError;
    return CallFailureKind::kFinal;
  }
  const plix::rest::ExchangeOutcome& exchange = *lastExchange;
  // A non-zero status decides by itself, whatever the standard error says. The transport failure
  // is consulted when the status is zero.
  if (exchange.status != 0) {
    if (plix::rest::IsTransientStatus(exchange.status)) return CallFailureKind::kPassing;
    return exchange.status == 500 ? CallFailureKind::kServerError : CallFailureKind::kFinal;
  }
  // An exchange with neither a status nor a failure kind is read as kOther, where a broken
  // connection makes the difference between retrying and ending.
  switch (exchange.failure.value_or(TransportFailure::kOther)) {
    case TransportFailure::kConnectionRefused:
    case TransportFailure::kTimedOut:
    case TransportFailure::kTimeLimitExceeded:
    case TransportFailure::kStalled:
    case TransportFailure::kResponseBody: return CallFailureKind::kPassing;
    case TransportFailure::kOther:
      return exchange.connectionBroke ? CallFailureKind::kPassing : CallFailureKind::kFinal;
    case TransportFailure::kCertificateInvalid:
    case TransportFailure::kCancelled:
    case TransportFailure::kReplyTooLarge:
    case TransportFailure::kInvalidRequest: break;
  }
  return CallFailureKind::kFinal;
}

TaskProgress taskProgressOf(const services::model::Task& task) {
  TaskProgress p = progressOfCommon(task);
  // The localized text is a fallback, used when the plain error message is absent or empty.
  if (p.errorMessage.empty()) p.errorMessage = task.LocalizedErrorMessage.value_or("");
  p.phaseInProgress = task.PhaseInProgress.value_or("");
  return p;
}

TaskProgress taskProgressOf(const services::draas::model::Task& task) { return progressOfCommon(task); }

// Parts the task did not report are left out: a finished task t1 with just a percentage gives
// "qel_sddc create: task t1 is FINISHED, 100% done".
std::string taskProgressLine(const TaskWait& wait, const TaskProgress& progress) {
  std::string line = wait.operation + ": task " + wait.taskId + " is " +
                     (progress.status.empty() ? std::string("without a status") : progress.status);
  if (progress.progressPercent) line += ", " + std::to_string(*progress.progressPercent) + "% done";
  if (!progress.phaseInProgress.empty()) line += ", phase " + progress.phaseInProgress;
  if (progress.estimatedRemainingMinutes) {
    line += ", about " + std::to_string(*progress.estimatedRemainingMinutes) + " minutes remaining";
  }
  return line;
}

tfplugin::Result waitForTask(const tfplugin::Context& ctx, const TaskWait& wait, const tfplugin::RetryClock& clock) {
  // Created outside the lambda so that its memory of 500s lasts from one step to the next. It
  // reads the same clock the retry helper gets, so a fake clock drives both.
  TaskWaitRun run(wait, clock.now);
  return tfplugin::Retry(ctx, wait.timeout, [&] { return run.Step(); }, clock);
}

tfplugin::Result waitForTask(const tfplugin::Context& ctx, const TaskWait& wait) {
  return waitForTask(ctx, wait, tfplugin::SteadyRetryClock());
}

}  // namespace qel
