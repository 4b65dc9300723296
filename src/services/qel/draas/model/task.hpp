/*
 * Describes the task record that the disaster-recovery clients return, together with the progress
 * phases nested in it. Task combines the shared entity header with its own fields, and kRecord
 * lists both for the bindings. Nearly all of its own fields are optional, while those of the
 * header and of a phase are required, so code that reads a task must check the former before use.
 * A member and its kRecord entry must be changed together.
 */
#pragma once

// A long-running disaster-recovery operation. Distinct from the core task:
// other binding names and other fields ("start_time" is a string here,
// "end_time" a date-time).

#include "services/qel/draas/model/entity_header.hpp"

namespace qel::services::draas::model {

// Defined ahead of Task because Task holds a vector of phases and refers to this record in its own
// kRecord.
struct TaskProgressPhase {
  std::string Id;
  std::string Name;
  // Starts at 0 and is not optional, so a default-built phase reads as 0 percent, whereas
  // Task::ProgressPercent starts with no value at all.
  std::int64_t ProgressPercent = 0;

  static constexpr auto kRecord = bindings::Record<TaskProgressPhase>(
      "com.zandor.qel.draas.model.task_progress_phase",
      bindings::Field("id", "Id", &TaskProgressPhase::Id, type::String),
      bindings::Field("name", "Name", &TaskProgressPhase::Name, type::String),
      bindings::Field("progress_percent", "ProgressPercent", &TaskProgressPhase::ProgressPercent, type::Integer));
};

// The identifier of the task is the inherited Id; ResourceId and ParentTaskId are separate,
// optional fields.
struct Task : EntityHeader {
  std::optional<std::string> Status;
  std::optional<std::string> ResourceId;
  std::optional<std::string> StartTime;
  std::optional<std::int64_t> Retries;
  std::optional<std::string> TaskType;
  // Optional in the binding but a plain vector here, so an empty vector covers both a task without
  // phases and one whose list was not sent.
  std::vector<TaskProgressPhase> TaskProgressPhases;
  std::optional<std::string> TenantId;
  std::optional<std::string> ErrorMessage;
  std::optional<std::string> ParentTaskId;
  // Use has_value() to tell an unreported percentage from a reported 0; value_or(0) would merge
  // the two.
  std::optional<std::int64_t> ProgressPercent;
  std::optional<std::int64_t> EstimatedRemainingMinutes;
  // Not wrapped in std::optional, unlike its scalar neighbours, although the binding declares
  // "params" optional.
  DynamicStruct Params;
  std::optional<DateTime> EndTime;
  std::optional<std::string> TaskVersion;
  std::optional<std::string> ResourceType;
  std::optional<std::string> SubStatus;

  // The member pointers must match the binding types given beside them: StartTime pairs with a
  // string and EndTime with a date-time, so the two cannot be swapped or compared directly.
  static constexpr auto kRecord = RecordWithHeader<Task>(
      "com.zandor.qel.draas.model.task", kEntityHeaderFields,
      bindings::Field("status", "Status", &Task::Status, type::Opt(type::String)),
      bindings::Field("resource_id", "ResourceId", &Task::ResourceId, type::Opt(type::String)),
      bindings::Field("start_time", "StartTime", &Task::StartTime, type::Opt(type::String)),
      bindings::Field("retries", "Retries", &Task::Retries, type::Opt(type::Integer)),
      bindings::Field("task_type", "TaskType", &Task::TaskType, type::Opt(type::String)),
      bindings::Field("task_progress_phases", "TaskProgressPhases", &Task::TaskProgressPhases,
                      type::Opt(type::List(type::Ref<TaskProgressPhase>))),
      bindings::Field("tenant_id", "TenantId", &Task::TenantId, type::Opt(type::String)),
      bindings::Field("error_message", "ErrorMessage", &Task::ErrorMessage, type::Opt(type::String)),
      bindings::Field("parent_task_id", "ParentTaskId", &Task::ParentTaskId, type::Opt(type::String)),
      bindings::Field("progress_percent", "ProgressPercent", &Task::ProgressPercent, type::Opt(type::Integer)),
      bindings::Field("estimated_remaining_minutes", "EstimatedRemainingMinutes", &Task::EstimatedRemainingMinutes,
                      type::Opt(type::Integer)),
      bindings::Field("params", "Params", &Task::Params, type::Opt(type::DynamicStruct<>(kDynamicStructMode))),
      bindings::Field("end_time", "EndTime", &Task::EndTime, type::Opt(type::DateTime)),
      bindings::Field("task_version", "TaskVersion", &Task::TaskVersion, type::Opt(type::String)),
      bindings::Field("resource_type", "ResourceType", &Task::ResourceType, type::Opt(type::String)),
      bindings::Field("sub_status", "SubStatus", &Task::SubStatus, type::Opt(type::String)));
};

bindings::StructTypePtr TaskProgressPhaseBindingType();
bindings::StructTypePtr TaskBindingType();

}  // namespace qel::services::draas::model

PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::draas::model::TaskProgressPhase);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::draas::model::Task);
