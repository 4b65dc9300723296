/*
 * Reports realization status at two levels: one status for an intent as a whole, and a list with a
 * status for each object. Both levels reuse the same small status record of a message and a state
 * string. It is held as an optional value, so a reader must check for it before looking inside.
 * These records are not list results and take nothing from the shared list header.
 */
#pragma once

// How far the network has realized an intended configuration.

#include "services/record_vocabulary.hpp"

namespace qel::services::grixt_qel_aws_integration::model {

struct QelConsolidatedStatus {
  std::optional<std::string> StatusMessage;
  // The state is free text as far as this type goes: no enumeration or check limits its values.
  std::optional<std::string> ConsolidatedStatus;

  static constexpr auto kRecord = bindings::Record<QelConsolidatedStatus>(
      "com.zandor.model.qel_consolidated_status",
      bindings::Field("status_message", "StatusMessage", &QelConsolidatedStatus::StatusMessage,
                      type::Opt(type::String)),
      bindings::Field("consolidated_status", "ConsolidatedStatus", &QelConsolidatedStatus::ConsolidatedStatus,
                      type::Opt(type::String)));
};

struct QelConsolidatedStatusPerObject {
  // Shares its name with the string inside the nested record, so the text is reached as
  // entry.ConsolidatedStatus->ConsolidatedStatus. Both steps are optional, and using -> on an
  // empty optional is undefined behavior.
  std::optional<QelConsolidatedStatus> ConsolidatedStatus;
  // The one required field of the three records; an entry may lack a status but still has to say
  // which object it concerns.
  std::string ObjectId;

  static constexpr auto kRecord = bindings::Record<QelConsolidatedStatusPerObject>(
      "com.zandor.model.qel_consolidated_status_per_object",
      bindings::Field("consolidated_status", "ConsolidatedStatus", &QelConsolidatedStatusPerObject::ConsolidatedStatus,
                      type::Opt(type::Ref<QelConsolidatedStatus>)),
      bindings::Field("object_id", "ObjectId", &QelConsolidatedStatusPerObject::ObjectId, type::String));
};

struct QelConsolidatedRealizedStatus {
  std::optional<QelConsolidatedStatus> ConsolidatedStatus;
  // Nothing here derives the overall status from these entries or checks that they agree.
  std::vector<QelConsolidatedStatusPerObject> ConsolidatedStatusPerObject;
  std::optional<std::string> IntentPath;

  using R = QelConsolidatedRealizedStatus;
  // R is a local alias for the enclosing struct that keeps the member pointers short; it is
  // declared before its first use here.
  static constexpr auto kRecord = bindings::Record<R>(
      "com.zandor.model.qel_consolidated_realized_status",
      bindings::Field("consolidated_status", "ConsolidatedStatus", &R::ConsolidatedStatus,
                      type::Opt(type::Ref<QelConsolidatedStatus>)),
      bindings::Field("consolidated_status_per_object", "ConsolidatedStatusPerObject", &R::ConsolidatedStatusPerObject,
                      type::Opt(type::List(type::Ref<QelConsolidatedStatusPerObject>))),
      bindings::Field("intent_path", "IntentPath", &R::IntentPath, type::Opt(type::String)));
};

bindings::StructTypePtr QelConsolidatedStatusBindingType();
bindings::StructTypePtr QelConsolidatedStatusPerObjectBindingType();
bindings::StructTypePtr QelConsolidatedRealizedStatusBindingType();

}  // namespace qel::services::grixt_qel_aws_integration::model

PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::grixt_qel_aws_integration::model::QelConsolidatedStatus);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::grixt_qel_aws_integration::model::QelConsolidatedStatusPerObject);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::grixt_qel_aws_integration::model::QelConsolidatedRealizedStatus);
