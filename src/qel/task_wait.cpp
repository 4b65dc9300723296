#include "qel/task_wait.hpp"

#include "qel/provider_log.hpp"
#include "qel/service_error_text.hpp"
#include "qel/service_errors.hpp"

namespace qel {

namespace {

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

}  // namespace

TaskProgress taskProgressOf(const services::model::Task& task) {
  TaskProgress p = progressOfCommon(task);
  if (p.errorMessage.empty()) p.errorMessage = task.LocalizedErrorMessage.value_or("");
  p.phaseInProgress = task.PhaseInProgress.value_or("");
  return p;
}

TaskProgress taskProgressOf(const services::draas::model::Task& task) { return progressOfCommon(task); }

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

tfplugin::StepResult taskWaitStep(const TaskWait& wait) {
  auto polled = wait.poll();
  if (!polled) {
    const std::string& text = polled.error().Text();
    if (wait.renewOnUnauthenticated != nullptr && text == kErrUnauthenticated) {
      providerLog().Info("Auth error", text, kErrUnauthenticated);
      if (auto renewed = wait.renewOnUnauthenticated->authenticate(); !renewed) {
        return tfplugin::NonRetryableError("Error authenticating in DALO: " + renewed.error());
      }
      return tfplugin::RetryableError(kRenewedRetryMessage);
    }
    return tfplugin::NonRetryableError(wait.pollFailed(serviceErrorText(polled.error())));
  }
  const TaskProgress& progress = *polled;
  providerProgressLine(taskProgressLine(wait, progress));
  if (progress.status == kTaskFinished) {
    return wait.onFinished ? tfplugin::RetryEndWith(wait.onFinished()) : tfplugin::RetryDone();
  }
  std::string message = wait.notFinishedPrefix + progress.status;
  if (cannotFinish(progress.status)) {
    if (!progress.errorMessage.empty()) message += ": " + progress.errorMessage;
    return tfplugin::NonRetryableError(std::move(message));
  }
  return tfplugin::RetryableError(std::move(message));
}

tfplugin::Result waitForTask(const tfplugin::Context& ctx, const TaskWait& wait, const tfplugin::RetryClock& clock) {
  return tfplugin::Retry(ctx, wait.timeout, [&] { return taskWaitStep(wait); }, clock);
}

tfplugin::Result waitForTask(const tfplugin::Context& ctx, const TaskWait& wait) {
  return tfplugin::Retry(ctx, wait.timeout, [&] { return taskWaitStep(wait); });
}

}  // namespace qel
