/*
 * Describes the site-recovery state read from the service and the two request bodies sent to
 * change it. Each struct pairs plain members with a constexpr kRecord, which ties a wire name to a
 * member pointer and a binding type, so a member and its kRecord entry must change together.
 * SiteRecovery nests SiteRecoveryNode and takes its common fields from the shared entity header.
 * The BindingType functions expose the same records as StructTypePtr values.
 */
#pragma once

// Site recovery of an SDDC and its recovery-manager and replication nodes.
// States and node types are passed on as the service sends them.

#include "services/qel/draas/model/entity_header.hpp"

namespace qel::services::draas::model {

// A node may hold none of these fields. Test a member before dereferencing it, since reading an
// empty std::optional that way is undefined behaviour.
struct SiteRecoveryNode {
  std::optional<std::string> VmMorefId;
  std::optional<std::string> IpAddress;
  std::optional<std::string> Hostname;
  std::optional<std::string> Id;
  std::optional<std::string> State;
  // The underscore exists only on the C++ side; the wire name in kRecord is "type".
  std::optional<std::string> Type_;

  // Has to stay below the members: the initializer of a static member can only name members
  // already declared above it.
  static constexpr auto kRecord = bindings::Record<SiteRecoveryNode>(
      "com.zandor.qel.draas.model.site_recovery_node",
      bindings::Field("vm_moref_id", "VmMorefId", &SiteRecoveryNode::VmMorefId, type::Opt(type::String)),
      bindings::Field("ip_address", "IpAddress", &SiteRecoveryNode::IpAddress, type::Opt(type::String)),
      bindings::Field("hostname", "Hostname", &SiteRecoveryNode::Hostname, type::Opt(type::String)),
      bindings::Field("id", "Id", &SiteRecoveryNode::Id, type::Opt(type::String)),
      bindings::Field("state", "State", &SiteRecoveryNode::State, type::Opt(type::String)),
      bindings::Field("type", "Type_", &SiteRecoveryNode::Type_, type::Opt(type::String)));
};

struct SiteRecovery : EntityHeader {
  std::optional<std::string> SiteRecoveryState;
  // An absent node is distinct from a node that is present with all its fields empty.
  std::optional<SiteRecoveryNode> JpqNode;
  // The binding marks the list optional, but a vector has no absent state, so a reader of this
  // member cannot tell a missing list from an empty one.
  std::vector<SiteRecoveryNode> WabeNodes;
  std::optional<std::string> SddcId;
  std::optional<std::string> DraasH5Url;

  // The header fields are passed in as one tuple, so a change to kEntityHeaderFields reaches this
  // record as well as the task record.
  static constexpr auto kRecord = RecordWithHeader<SiteRecovery>(
      "com.zandor.qel.draas.model.site_recovery", kEntityHeaderFields,
      bindings::Field("site_recovery_state", "SiteRecoveryState", &SiteRecovery::SiteRecoveryState,
                      type::Opt(type::String)),
      bindings::Field("jpq_node", "JpqNode", &SiteRecovery::JpqNode, type::Opt(type::Ref<SiteRecoveryNode>)),
      bindings::Field("wabe_nodes", "WabeNodes", &SiteRecovery::WabeNodes,
                      type::Opt(type::List(type::Ref<SiteRecoveryNode>))),
      bindings::Field("sddc_id", "SddcId", &SiteRecovery::SddcId, type::Opt(type::String)),
      bindings::Field("draas_h5_url", "DraasH5Url", &SiteRecovery::DraasH5Url, type::Opt(type::String)));
};

// The bodies of activation and node provisioning: the same field, two
// distinct records.
struct ActivateSiteRecoveryConfig {
  std::optional<std::string> WabeExtensionKeySuffix;

  static constexpr auto kRecord = bindings::Record<ActivateSiteRecoveryConfig>(
      "com.zandor.qel.draas.model.activate_site_recovery_config",
      bindings::Field("wabe_extension_key_suffix", "WabeExtensionKeySuffix",
                      &ActivateSiteRecoveryConfig::WabeExtensionKeySuffix, type::Opt(type::String)));
};

struct ProvisionWabeConfig {
  std::optional<std::string> WabeExtensionKeySuffix;

  static constexpr auto kRecord = bindings::Record<ProvisionWabeConfig>(
      "com.zandor.qel.draas.model.provision_wabe_config",
      bindings::Field("wabe_extension_key_suffix", "WabeExtensionKeySuffix",
                      &ProvisionWabeConfig::WabeExtensionKeySuffix, type::Opt(type::String)));
};

bindings::StructTypePtr SiteRecoveryNodeBindingType();
bindings::StructTypePtr SiteRecoveryBindingType();
bindings::StructTypePtr ActivateSiteRecoveryConfigBindingType();
bindings::StructTypePtr ProvisionWabeConfigBindingType();

}  // namespace qel::services::draas::model

// Each record named here needs its counterpart in the .cpp file, so add or remove both lines
// together.
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::draas::model::SiteRecoveryNode);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::draas::model::SiteRecovery);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::draas::model::ActivateSiteRecoveryConfig);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::draas::model::ProvisionWabeConfig);
