/*
 * Creates tasks and moves them through their states as the clock passes. Nothing here runs on a
 * timer: progress is worked out from the creation time and duration whenever advance_tasks is
 * called. Whichever way a task ends, it goes through end_task, which sets its final fields and
 * then applies its effect to the other records.
 */
#include "sim/tasks.hpp"

#include <algorithm>
#include <cmath>

#include "sim/random_ids.hpp"
#include "sim/task_effects.hpp"

namespace qelsim {
namespace {

void end_task(SimState& state, Task& task, std::string status, SimTime now) {
  task.status = std::move(status);
  task.end = now;
  task.updated = now;
  ++task.version;
  if (task.status == "FINISHED") task.progress_percent = 100;
  if (task.status == "FAILED" && task.error_message.empty())
    task.error_message = "The " + task.task_type + " task failed (injected by qel-sim).";
  if (task.status == "CANCELED" && task.error_message.empty())
    task.error_message = "The " + task.task_type + " task was canceled.";
  apply_task_outcome(state, task, now);
}

}  // namespace

Task& start_task(SimState& state, Faults& faults, TaskStart start, SimTime now, double duration) {
  Task t;
  t.id = new_uuid();
  t.org_id = std::move(start.orgId);
  t.family = std::move(start.family);
  t.task_type = std::move(start.taskType);
  t.resource_id = std::move(start.resourceId);
  t.resource_type = std::move(start.resourceType);
  t.params = std::move(start.params);
  t.status = "STARTED";
  t.created = t.updated = now;
  t.duration = std::max(0.0, duration);
  // Failure is decided here, at creation, and only shows when the duration is over.
  t.will_fail = take_task_failure(faults, t.task_type);
  // std::map does not move its elements, so the returned reference stays valid for as long as the
  // task is in the map.
  auto [it, inserted] = state.tasks.emplace(t.id, std::move(t));
  return it->second;
}

bool task_running(const Task& task) { return task.status == "STARTED" || task.status == "IN_PROGRESS"; }

const Task* running_task_of_sddc(const SimState& state, const std::string& sddcId) {
  for (const auto& [id, task] : state.tasks) {
    if (!task_running(task)) continue;
    if (task.resource_id == sddcId || task.params.value("sddc_id", "") == sddcId) return &task;
  }
  return nullptr;
}

void advance_tasks(SimState& state, SimTime now) {
  // Tasks end in the order they were created, so effects that depend on one
  // another (a host change after a provisioning) apply in order.
  std::vector<Task*> running;
  for (auto& [id, task] : state.tasks)
    if (task_running(task)) running.push_back(&task);
  std::sort(running.begin(), running.end(), [](const Task* a, const Task* b) { return a->created < b->created; });
  for (Task* task : running) {
    double elapsed = now - task->created;
    // A task of duration 0 ends here, ahead of the division by duration below.
    if (elapsed >= task->duration) {
      end_task(state, *task, task->will_fail ? "FAILED" : "FINISHED", now);
      continue;
    }
    // For a 60 s task, 15 s gives 25 percent, and IN_PROGRESS starts with the first call at 6 s or
    // later. Of these two changes only the status raises the version.
    auto percent = static_cast<int64_t>(std::floor(100.0 * elapsed / task->duration));
    if (elapsed >= task->duration / 10 && task->status == "STARTED") {
      task->status = "IN_PROGRESS";
      ++task->version;
    }
    if (percent != task->progress_percent) {
      task->progress_percent = percent;
      task->updated = now;
    }
  }
}

// The task must still be running: end_task does not check, and would apply an outcome a second
// time.
void cancel_task(SimState& state, Task& task, SimTime now) { end_task(state, task, "CANCELED", now); }

}  // namespace qelsim
