#pragma once
// Long-running work. A task is "STARTED" when created, "IN_PROGRESS" once a
// tenth of its duration has passed, and "FINISHED" (or "FAILED", when fault
// injection chose it) once the whole duration has passed; its effect on the
// SDDC, hosts or site recovery applies at that moment.
#include <string>

#include "sim/faults.hpp"
#include "sim/sim_state.hpp"

namespace qelsim {

// Task types, as the records show them.
namespace task_types {
inline constexpr const char* kSddcProvision = "SDDC-PROVISION";
inline constexpr const char* kSddcDelete = "SDDC-DELETE";
inline constexpr const char* kHostAdd = "HOST-ADD";
inline constexpr const char* kHostRemove = "HOST-REMOVE";
inline constexpr const char* kSiteRecoveryActivate = "SITE-RECOVERY-ACTIVATE";
inline constexpr const char* kSiteRecoveryDeactivate = "SITE-RECOVERY-DEACTIVATE";
inline constexpr const char* kWabeNodeAdd = "WABE-NODE-ADD";
inline constexpr const char* kWabeNodeRemove = "WABE-NODE-REMOVE";
}  // namespace task_types

struct TaskStart {
  std::string orgId;
  std::string family;  // "core" or "draas"
  std::string taskType;
  std::string resourceId;
  std::string resourceType;
  json params = json::object();
};

Task& start_task(SimState& state, Faults& faults, TaskStart start, SimTime now, double duration);

bool task_running(const Task& task);

// The running task whose resource, or whose "sddc_id" parameter, is this
// SDDC; null when none runs.
const Task* running_task_of_sddc(const SimState& state, const std::string& sddcId);

// Moves every running task along to `now`, applying the effects of those
// that end.
void advance_tasks(SimState& state, SimTime now);

// Ends a running task as "CANCELED"; its work is undone as for a failure.
void cancel_task(SimState& state, Task& task, SimTime now);

}  // namespace qelsim
