/*
 * Adapts the disaster-recovery service's tasks to the shared waitForTask loop. Both waits start
 * from taskWaitOf and then add how to poll, how to word failures and what to do at the end. They
 * differ in the client's lifetime: activation can renew its token midway, so it builds a client
 * for each poll, while deactivation keeps one.
 */
#include "qel/draas_task_waits.hpp"

#include <memory>

#include "qel/task_wait.hpp"
#include "services/qel/draas/task_client.hpp"

namespace qel {
namespace {

using services::draas::NewDefaultTaskClient;

// Copies just the fields both waits share; poll, pollFailed and notFinishedPrefix are still unset
// and have to be filled in before waitForTask is called.
TaskWait taskWaitOf(const DraasTaskWait& wait) {
  TaskWait w;
  w.operation = wait.operation;
  w.taskId = wait.taskId;
  w.timeout = wait.timeout;
  w.onFinished = wait.onFinished;
  return w;
}

}  // namespace

tfplugin::Result waitForActivation(const tfplugin::Context& ctx, ConnectorWrapper& wrapper, const DraasTaskWait& wait,
                                   const tfplugin::RetryClock& clock) {
  TaskWait w = taskWaitOf(wait);
  // The wrapper is captured by reference so that a renewed connector is seen; the task id is
  // copied.
  w.poll = [&wrapper, taskId = wait.taskId]() -> std::expected<TaskProgress, services::client::CallError> {
    // A new client each time: the connector of this moment carries the
    // token of the latest renewal.
    auto task = NewDefaultTaskClient(wrapper.Connector()).Get(wrapper.OrgID(), taskId);
    if (!task) return std::unexpected(std::move(task.error()));
    return taskProgressOf(*task);
  };
  w.pollFailed = [](const std::string& text) { return "Error describing instance: " + text; };
  w.notFinishedPrefix = "Expected instance to be created but was in state ";
  w.renewOnUnauthenticated = &wrapper;
  return waitForTask(ctx, w, clock);
}

tfplugin::Result waitForDeactivation(const tfplugin::Context& ctx, ConnectorWrapper& wrapper, tfplugin::ResourceData& d,
                                     const DraasTaskWait& wait, const std::string& failurePrefix,
                                     const tfplugin::RetryClock& clock) {
  TaskWait w = taskWaitOf(wait);
  // One client for the whole wait: this wait does not renew.
  auto client = std::make_shared<services::draas::DefaultTaskClient>(wrapper.Connector());
  // Copies of this closure share the one client through the shared pointer.
  w.poll = [client, org = wrapper.OrgID(),
            taskId = wait.taskId]() -> std::expected<TaskProgress, services::client::CallError> {
    auto task = client->Get(org, taskId);
    if (!task) return std::unexpected(std::move(task.error()));
    return taskProgressOf(*task);
  };
  w.pollFailed = [failurePrefix](const std::string& text) { return failurePrefix + " : " + text; };
  w.notFinishedPrefix = "Expected instance to be deleted but was in state ";
  // Replaces the onFinished copied by taskWaitOf, so one supplied by the caller does not run here.
  // The id is cleared only at this point, so a wait that fails earlier keeps the resource in the
  // state.
  w.onFinished = [&d] {
    d.SetId("");
    return tfplugin::Ok();
  };
  return waitForTask(ctx, w, clock);
}

}  // namespace qel
