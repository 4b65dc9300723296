// The three task waits of `qel_sddc`, on the shared task wait: the
// creation (its task client on the renewing wrapper, so an expired access
// token is renewed and polling goes on), the host change and the deletion
// (their task client built once on the connector of the moment, no
// renewal). `onFinished` runs once the task has finished.
#pragma once

#include <chrono>
#include <functional>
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

}  // namespace qel
