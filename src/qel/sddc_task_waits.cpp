/*
 * Builds the descriptions of the waits for an SDDC's creation, host change and deletion, and finds
 * work still running on an SDDC. Each builder starts from sddcWait, which sets the polling,
 * timeout and final callback, then adds its own error texts. Building a wait polls nothing:
 * polling starts when the wait is run, here by waitTellingWhatGoesOn through waitForTask. The
 * task's end is judged by the same three statuses in that function and in runningSddcWork.
 */
#include "qel/sddc_task_waits.hpp"

#include <memory>
#include <utility>

#include "qel/resource_qel_sddc.hpp"
#include "services/qel/orgs/tasks_client.hpp"

namespace qel {
namespace {

using services::orgs::DefaultTasksClient;

TaskPoll pollWith(std::shared_ptr<DefaultTasksClient> client, std::string org, std::string taskId) {
  // The closure owns its client and strings because it is called after this function has returned.
  return [client = std::move(client), org = std::move(org),
          taskId = std::move(taskId)]() -> std::expected<TaskProgress, services::client::CallError> {
    auto task = client->Get(org, taskId);
    if (!task) return std::unexpected(task.error());
    return taskProgressOf(*task);
  };
}

// What every wait of the resource has in common.
TaskWait sddcWait(const char* operation, ConnectorWrapper& wrapper, plix::protocol::client::ConnectorPtr connector,
                  const std::string& taskId, std::chrono::milliseconds timeout,
                  std::function<tfplugin::Result()> onFinished) {
  TaskWait wait;
  wait.operation = std::string(kSddcResourceName) + " " + operation;
  wait.taskId = taskId;
  wait.timeout = timeout;
  wait.poll =
      pollWith(std::make_shared<DefaultTasksClient>(services::orgs::NewDefaultTasksClient(std::move(connector))),
               wrapper.OrgID(), taskId);
  // May be empty: a caller that only waits for earlier work passes no callback.
  wait.onFinished = std::move(onFinished);
  return wait;
}

}  // namespace

TaskWait sddcCreateWait(ConnectorWrapper& wrapper, const std::string& taskId, std::chrono::milliseconds timeout,
                        std::function<tfplugin::Result()> onFinished) {
  // A client on the wrapper itself: after a renewal the next poll carries
  // the new access token.
  TaskWait wait = sddcWait("create", wrapper, wrapper.RenewingConnector(), taskId, timeout, std::move(onFinished));
  wait.pollFailed = [](const std::string& error) { return "Error describing instance: " + error; };
  wait.notFinishedPrefix = "Expected instance to be created but was in state ";
  // A plain pointer, so the wrapper must outlive the wait. The other two waits leave this unset
  // and use the wrapper's ordinary connector.
  wait.renewOnUnauthenticated = &wrapper;
  return wait;
}

TaskWait sddcHostChangeWait(ConnectorWrapper& wrapper, const std::string& taskId, std::chrono::milliseconds timeout,
                            std::function<tfplugin::Result()> onFinished) {
  TaskWait wait = sddcWait("update", wrapper, wrapper.Connector(), taskId, timeout, std::move(onFinished));
  // The id is captured by copy, since the reference parameter may be gone when a poll fails.
  wait.pollFailed = [taskId](const std::string& error) {
    return "Error while waiting for task sddc " + taskId + ": " + error;
  };
  wait.notFinishedPrefix = "Expected Host to be updated but was in state ";
  return wait;
}

TaskWait sddcDeleteWait(ConnectorWrapper& wrapper, const std::string& sddcId, const std::string& taskId,
                        std::chrono::milliseconds timeout, std::function<tfplugin::Result()> onFinished) {
  TaskWait wait = sddcWait("delete", wrapper, wrapper.Connector(), taskId, timeout, std::move(onFinished));
  // The text names the SDDC, not the task that is polled.
  wait.pollFailed = [sddcId](const std::string& error) { return "Error while deleting sddc " + sddcId + ": " + error; };
  wait.notFinishedPrefix = "Expected instance to be deleted but was in state ";
  return wait;
}

tfplugin::Result waitTellingWhatGoesOn(const tfplugin::Context& ctx, TaskWait wait, const std::string& goesOn) {
  // Shared between this function and the polling closure, so the last status can still be read
  // after the wait ends.
  auto lastStatus = std::make_shared<std::string>();
  // The original poll is moved into the capture before the wrapping closure takes its place, so
  // the new one calls the old one and not itself.
  wait.poll = [poll = std::move(wait.poll), lastStatus]() -> std::expected<TaskProgress, services::client::CallError> {
    auto progress = poll();
    // A failed poll leaves the earlier status in place. If no poll succeeds the text stays empty,
    // which counts below as a task that may still be running.
    if (progress) *lastStatus = progress->status;
    return progress;
  };
  auto waited = waitForTask(ctx, wait);
  // Once the task has ended, nothing goes on at the service, so the result is returned without the
  // extra text.
  if (waited || *lastStatus == kTaskFinished || *lastStatus == kTaskFailed || *lastStatus == kTaskCanceled) {
    return waited;
  }
  tfplugin::Result told;
  bool added = false;
  // The result is rebuilt with its diagnostics in order, and only the first error gets the text: a
  // detail "timed out" becomes "timed out", a blank line, then `goesOn`.
  for (auto diag : std::move(waited).diagnostics()) {
    if (!added && diag.severity == tfplugin::Diagnostic::Severity::Error) {
      diag.detail = diag.detail.empty() ? goesOn : diag.detail + "\n\n" + goesOn;
      added = true;
    }
    told.Add(std::move(diag));
  }
  return told;
}

std::expected<std::optional<services::model::Task>, services::client::CallError> runningSddcWork(
    ConnectorWrapper& wrapper, const std::string& sddcId) {
  // A quote in a filter value is written twice.
  std::string quoted;
  // For example, the id a'b becomes a''b, so the quote does not end the filter's text early.
  for (char c : sddcId) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  auto tasks = services::orgs::NewDefaultTasksClient(wrapper.Connector())
                   .List(wrapper.OrgID(), "(resource_id eq '" + quoted + "')");
  if (!tasks) return std::unexpected(tasks.error());
  for (const auto& task : *tasks) {
    const std::string type = task.TaskType.value_or("");
    const std::string status = task.Status.value_or("");
    // Checked again on each task, so the answer does not rest on the filter alone.
    if (task.ResourceId.value_or("") != sddcId) continue;
    if (type != kSddcProvisionTask && type != kHostAddTask && type != kHostRemoveTask) continue;
    // A task with no status passes this test and counts as running.
    if (status == kTaskFinished || status == kTaskFailed || status == kTaskCanceled) continue;
    // The first match in the order of the list is returned; later ones are not looked at.
    return task;
  }
  return std::nullopt;
}

}  // namespace qel
