/*
 * Combines the shared entity header with an SDDC's state and, once there is one, its resource
 * configuration. The configuration is embedded by value, so copying an SDDC copies the whole tree
 * of clusters and hosts beneath it.
 */
#pragma once

// An SDDC as the service reports it.

#include "services/qel/model/aws_sddc_resource_config.hpp"
#include "services/qel/model/model_types.hpp"

namespace qel::services::model {

struct Sddc : EntityHeader {
  std::optional<std::string> Name;
  // State is kept as text rather than as an enumeration type, so comparisons are exact string
  // comparisons.
  std::optional<std::string> SddcState;
  // Wrapped in std::optional, unlike the header's Created and Updated, so an SDDC without an
  // expiry needs no special date.
  std::optional<DateTime> ExpirationDate;
  std::optional<std::string> OrgId;
  std::optional<std::string> SddcType;
  std::optional<bool> OneNodeReducedCapacity;
  // Optional here, although Provider is mandatory inside ResourceConfig; the two are separate
  // values.
  std::optional<std::string> Provider;
  std::optional<std::string> AccountLinkState;
  std::optional<std::string> SddcAccessState;
  // Absent until the service has deployed resources for the SDDC.
  std::optional<AwsSddcResourceConfig> ResourceConfig;

  // The header's fields come in through kEntityHeaderFields, and only the members declared in this
  // struct are listed.
  static constexpr auto kRecord = RecordWithHeader<Sddc>(
      "com.zandor.qel.model.sddc", kEntityHeaderFields,
      bindings::Field("name", "Name", &Sddc::Name, type::Opt(type::String)),
      bindings::Field("sddc_state", "SddcState", &Sddc::SddcState, type::Opt(type::String)),
      bindings::Field("expiration_date", "ExpirationDate", &Sddc::ExpirationDate, type::Opt(type::DateTime)),
      bindings::Field("org_id", "OrgId", &Sddc::OrgId, type::Opt(type::String)),
      bindings::Field("sddc_type", "SddcType", &Sddc::SddcType, type::Opt(type::String)),
      bindings::Field("one_node_reduced_capacity", "OneNodeReducedCapacity", &Sddc::OneNodeReducedCapacity,
                      type::Opt(type::Boolean)),
      bindings::Field("provider", "Provider", &Sddc::Provider, type::Opt(type::String)),
      bindings::Field("account_link_state", "AccountLinkState", &Sddc::AccountLinkState, type::Opt(type::String)),
      bindings::Field("sddc_access_state", "SddcAccessState", &Sddc::SddcAccessState, type::Opt(type::String)),
      bindings::Field("resource_config", "ResourceConfig", &Sddc::ResourceConfig,
                      type::Opt(type::Ref<AwsSddcResourceConfig>)));
};

bindings::StructTypePtr SddcBindingType();

}  // namespace qel::services::model

PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::model::Sddc);
