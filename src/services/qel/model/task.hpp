/*
 * Models a task as one flat record with two lists hanging from it: the phases it goes through and
 * the service errors reported for it. Task extends EntityHeader, and its kRecord joins the
 * header's fields to its own, so a task is described as a single record. Nearly all of its own
 * scalar fields are std::optional, while the lists and Params are plain members bound as optional.
 * TaskProgressPhase is the strict one: its three fields are bound without type::Opt.
 */
#pragma once

// A long-running operation of the qel service and its progress.

#include "services/qel/model/model_types.hpp"

namespace qel::services::model {

// The fields are plain values, so a phase built in code starts with empty strings and 0 percent,
// and nothing in it shows whether a value was ever assigned.
struct TaskProgressPhase {
  std::string Id;
  std::string Name;
  // The initializer matters: without it a default-initialized phase would hold an indeterminate
  // number, as std::int64_t has no constructor to clear it.
  std::int64_t ProgressPercent = 0;

  static constexpr auto kRecord = bindings::Record<TaskProgressPhase>(
      "com.zandor.qel.model.task_progress_phase", bindings::Field("id", "Id", &TaskProgressPhase::Id, type::String),
      bindings::Field("name", "Name", &TaskProgressPhase::Name, type::String),
      bindings::Field("progress_percent", "ProgressPercent", &TaskProgressPhase::ProgressPercent, type::Integer));
};

// Any of the four texts may be missing, so code that shows an error needs a fallback, for example
// LocalizedMessage first, then DefaultMessage, then a text of its own.
struct ServiceError {
  std::optional<std::string> DefaultMessage;
  std::optional<std::string> OriginalService;
  std::optional<std::string> LocalizedMessage;
  std::optional<std::string> OriginalServiceErrorCode;

  static constexpr auto kRecord = bindings::Record<ServiceError>(
      "com.zandor.qel.model.service_error",
      bindings::Field("default_message", "DefaultMessage", &ServiceError::DefaultMessage, type::Opt(type::String)),
      bindings::Field("original_service", "OriginalService", &ServiceError::OriginalService, type::Opt(type::String)),
      bindings::Field("localized_message", "LocalizedMessage", &ServiceError::LocalizedMessage,
                      type::Opt(type::String)),
      bindings::Field("original_service_error_code", "OriginalServiceErrorCode",
                      &ServiceError::OriginalServiceErrorCode, type::Opt(type::String)));
};

// Status values are passed on as sent; "FINISHED" marks a completed task.
struct Task : EntityHeader {
  // A plain string rather than an enum, so a value unknown to this program still fits. Code that
  // branches on it needs a default case, and a case for no status at all.
  std::optional<std::string> Status;
  std::optional<std::string> LocalizedErrorMessage;
  std::optional<std::string> ResourceId;
  std::optional<std::string> ParentTaskId;
  std::optional<std::string> TaskVersion;
  std::optional<std::string> CorrelationId;
  // Zero and unset are different states here and in EndResourceEntityVersion. Calling value_or(0)
  // would merge them.
  std::optional<std::int64_t> StartResourceEntityVersion;
  std::optional<std::string> SubStatus;
  std::optional<std::string> TaskType;
  std::optional<DateTime> StartTime;
  // An empty vector is the one way to say there are no phases; the struct cannot tell an absent
  // list from an empty one. The same goes for ServiceErrors.
  std::vector<TaskProgressPhase> TaskProgressPhases;
  std::optional<std::string> ErrorMessage;
  std::optional<std::string> OrgId;
  std::optional<std::int64_t> EndResourceEntityVersion;
  std::vector<ServiceError> ServiceErrors;
  std::optional<std::string> OrgType;
  std::optional<std::int64_t> EstimatedRemainingMinutes;
  // Holds a structure whose fields are not fixed by this record. It is not wrapped in
  // std::optional, although its binding is type::Opt.
  DynamicStruct Params;
  // Unlike the figure of a phase, which starts at 0, this one can be unset, so a task without a
  // figure differs from one at 0 percent. No range is enforced here.
  std::optional<std::int64_t> ProgressPercent;
  std::optional<std::string> PhaseInProgress;
  std::optional<std::string> ResourceType;
  std::optional<DateTime> EndTime;

  // RecordWithHeader takes kEntityHeaderFields ahead of the task's own fields. The inherited
  // members are therefore not repeated in the list below, and a change to them is made at
  // EntityHeader, not here.
  static constexpr auto kRecord = RecordWithHeader<Task>(
      "com.zandor.qel.model.task", kEntityHeaderFields,
      bindings::Field("status", "Status", &Task::Status, type::Opt(type::String)),
      bindings::Field("localized_error_message", "LocalizedErrorMessage", &Task::LocalizedErrorMessage,
                      type::Opt(type::String)),
      bindings::Field("resource_id", "ResourceId", &Task::ResourceId, type::Opt(type::String)),
      bindings::Field("parent_task_id", "ParentTaskId", &Task::ParentTaskId, type::Opt(type::String)),
      bindings::Field("task_version", "TaskVersion", &Task::TaskVersion, type::Opt(type::String)),
      bindings::Field("correlation_id", "CorrelationId", &Task::CorrelationId, type::Opt(type::String)),
      bindings::Field("start_resource_entity_version", "StartResourceEntityVersion", &Task::StartResourceEntityVersion,
                      type::Opt(type::Integer)),
      bindings::Field("sub_status", "SubStatus", &Task::SubStatus, type::Opt(type::String)),
      bindings::Field("task_type", "TaskType", &Task::TaskType, type::Opt(type::String)),
      bindings::Field("start_time", "StartTime", &Task::StartTime, type::Opt(type::DateTime)),
      bindings::Field("task_progress_phases", "TaskProgressPhases", &Task::TaskProgressPhases,
                      type::Opt(type::List(type::Ref<TaskProgressPhase>))),
      bindings::Field("error_message", "ErrorMessage", &Task::ErrorMessage, type::Opt(type::String)),
      bindings::Field("org_id", "OrgId", &Task::OrgId, type::Opt(type::String)),
      bindings::Field("end_resource_entity_version", "EndResourceEntityVersion", &Task::EndResourceEntityVersion,
                      type::Opt(type::Integer)),
      bindings::Field("service_errors", "ServiceErrors", &Task::ServiceErrors,
                      type::Opt(type::List(type::Ref<ServiceError>))),
      bindings::Field("org_type", "OrgType", &Task::OrgType, type::Opt(type::String)),
      bindings::Field("estimated_remaining_minutes", "EstimatedRemainingMinutes", &Task::EstimatedRemainingMinutes,
                      type::Opt(type::Integer)),
      bindings::Field("params", "Params", &Task::Params, type::Opt(type::DynamicStruct<>(kDynamicStructMode))),
      bindings::Field("progress_percent", "ProgressPercent", &Task::ProgressPercent, type::Opt(type::Integer)),
      bindings::Field("phase_in_progress", "PhaseInProgress", &Task::PhaseInProgress, type::Opt(type::String)),
      bindings::Field("resource_type", "ResourceType", &Task::ResourceType, type::Opt(type::String)),
      bindings::Field("end_time", "EndTime", &Task::EndTime, type::Opt(type::DateTime)));
};

bindings::StructTypePtr TaskProgressPhaseBindingType();
bindings::StructTypePtr ServiceErrorBindingType();
bindings::StructTypePtr TaskBindingType();

}  // namespace qel::services::model

// Keep these three in step with the PLIX_RECORD_DESCRIPTORS lines in task.cpp.
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::model::TaskProgressPhase);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::model::ServiceError);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::model::Task);
