// The three task waits of `qel_sddc`, on the shared task wait: the
// creation (its task client on the renewing wrapper, so an expired access
// token is renewed and polling goes on), the host change and the deletion
// (their task client built once on the connector of the moment, no
// renewal). `onFinished` runs once the task has finished.
#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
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

// The last status a wait's polls saw, so that a wait that ends early (a stop
// of the host, its timeout, a failed look-up) can tell whether the task may
// still be running at the service.
class LastTaskStatus {
 public:
  // Makes `wait` note each status it polls here; `this` must outlive it.
  void Watch(TaskWait& wait);
  // True unless a poll saw the task end ("FINISHED", "FAILED", "CANCELED").
  bool MayStillRun() const;

 private:
  std::shared_ptr<std::string> status_ = std::make_shared<std::string>();
};

// The task types of the work an update waits for before it changes hosts.
inline constexpr const char* kSddcProvisionTask = "SDDC-PROVISION";
inline constexpr const char* kHostAddTask = "HOST-ADD";
inline constexpr const char* kHostRemoveTask = "HOST-REMOVE";

// The task still running on the SDDC that creates it or changes its hosts,
// the first the service lists; none when no such task runs.
std::expected<std::optional<services::model::Task>, services::client::CallError> runningSddcWork(
    ConnectorWrapper& wrapper, const std::string& sddcId);

}  // namespace qel
