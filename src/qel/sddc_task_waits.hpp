// The three task waits of `qel_sddc`, on the shared task wait: the
// creation (its task client on the renewing wrapper, so an expired access
// token is renewed and polling goes on), the host change and the deletion
// (their task client built once on the connector of the moment, no
// renewal). `onFinished` runs once the task has finished. Also: running a
// wait so that its failure tells what the service goes on doing, and
// finding the task still running on an SDDC.
#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "qel/clientconnector.hpp"
#include "qel/task_wait.hpp"

namespace qel {

TaskWait sddcCreateWait(ConnectorWrapper& wrapper, const std::string& taskId, std::chrono::milliseconds timeout,
                        std::function<tfplugin::Result()> onFinished);

TaskWait sddcHostChangeWait(ConnectorWrapper& wrapper, const std::string& taskId, std::chrono::milliseconds timeout,
                            std::function<tfplugin::Result()> onFinished);

TaskWait sddcDeleteWait(ConnectorWrapper& wrapper, const std::string& sddcId, const std::string& taskId,
                        std::chrono::milliseconds timeout, std::function<tfplugin::Result()> onFinished);

// Runs `wait`. When it fails while its task may still be running at the
// service (the host's stop, the timeout, a failed look-up: no poll saw the
// task end), `goesOn` follows as the failure's detail, to tell the user
// what becomes of the task and what to do.
tfplugin::Result waitTellingWhatGoesOn(const tfplugin::Context& ctx, TaskWait wait, const std::string& goesOn);

// The task types of the work an update waits for before it changes hosts.
inline constexpr const char* kSddcProvisionTask = "SDDC-PROVISION";
inline constexpr const char* kHostAddTask = "HOST-ADD";
inline constexpr const char* kHostRemoveTask = "HOST-REMOVE";

// The task still running on the SDDC that creates it or changes its hosts,
// the first the service lists; none when no such task runs.
std::expected<std::optional<services::model::Task>, services::client::CallError> runningSddcWork(
    ConnectorWrapper& wrapper, const std::string& sddcId);

}  // namespace qel
