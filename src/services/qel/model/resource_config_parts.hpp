/*
 * Gathers the leaf records that the deployed resource configuration embeds as optional members or
 * list elements. They are independent of each other, except that the agent connection contains an
 * interface record. Each keeps its data and its kRecord side by side, so a change to a member and
 * to its description belongs in one edit.
 */
#pragma once

// The smaller parts of a deployed SDDC's resource configuration: key
// management and storage encryption endpoints, account links, the point of
// presence agent's network interface and the network add-ons.

#include "services/qel/model/model_types.hpp"

namespace qel::services::model {

// The endpoint identifier and the interface list are filled independently, so a non-empty list
// does not imply that VpcEndpointId has a value.
struct KmsVpcEndpoint {
  std::optional<std::string> VpcEndpointId;
  std::vector<std::string> NetworkInterfaceIds;

  static constexpr auto kRecord = bindings::Record<KmsVpcEndpoint>(
      "com.zandor.qel.model.kms_vpc_endpoint",
      bindings::Field("vpc_endpoint_id", "VpcEndpointId", &KmsVpcEndpoint::VpcEndpointId, type::Opt(type::String)),
      bindings::Field("network_interface_ids", "NetworkInterfaceIds", &KmsVpcEndpoint::NetworkInterfaceIds,
                      type::Opt(type::List(type::String))));
};

struct ZbanEncryptionConfig {
  // Held as 64 bits like the other integers of the model. Check the range before narrowing it to a
  // 16-bit port: 65536 would turn into 0.
  std::optional<std::int64_t> Port;
  // Kept as text exactly as stored; the struct neither parses it nor ties it to Port.
  std::optional<std::string> Certificate;

  static constexpr auto kRecord = bindings::Record<ZbanEncryptionConfig>(
      "com.zandor.qel.model.zban_encryption_config",
      bindings::Field("port", "Port", &ZbanEncryptionConfig::Port, type::Opt(type::Integer)),
      bindings::Field("certificate", "Certificate", &ZbanEncryptionConfig::Certificate, type::Opt(type::String)));
};

// The deployed form of an account link (AccountLinkSddcConfig is the
// requested one).
struct SddcLinkConfig {
  // Has the same two members as AccountLinkSddcConfig, but it is a distinct C++ type with a
  // distinct record name, so moving from one to the other means copying member by member.
  std::vector<std::string> CustomerSubnetIds;
  std::optional<std::string> ConnectedAccountId;

  static constexpr auto kRecord = bindings::Record<SddcLinkConfig>(
      "com.zandor.qel.model.sddc_link_config",
      bindings::Field("customer_subnet_ids", "CustomerSubnetIds", &SddcLinkConfig::CustomerSubnetIds,
                      type::Opt(type::List(type::String))),
      bindings::Field("connected_account_id", "ConnectedAccountId", &SddcLinkConfig::ConnectedAccountId,
                      type::Opt(type::String)));
};

// Nothing here is mandatory, not even Id, so an interface record may be present and still hold no
// values. Having the record does not mean there is a PrivateIp to use.
struct EniInfo {
  std::optional<std::string> SubnetId;
  std::optional<std::string> Id;
  std::optional<std::string> SecurityGroupId;
  std::optional<std::string> PrivateIp;
  std::optional<std::string> MacAddress;

  static constexpr auto kRecord = bindings::Record<EniInfo>(
      "com.zandor.qel.model.eni_info",
      bindings::Field("subnet_id", "SubnetId", &EniInfo::SubnetId, type::Opt(type::String)),
      bindings::Field("id", "Id", &EniInfo::Id, type::Opt(type::String)),
      bindings::Field("security_group_id", "SecurityGroupId", &EniInfo::SecurityGroupId, type::Opt(type::String)),
      bindings::Field("private_ip", "PrivateIp", &EniInfo::PrivateIp, type::Opt(type::String)),
      bindings::Field("mac_address", "MacAddress", &EniInfo::MacAddress, type::Opt(type::String)));
};

// Reaching the interface takes two checks: first that EniInfo is present, then that the wanted
// member inside it is.
struct PopAgentXeniConnection {
  std::optional<std::string> DefaultSubnetRoute;
  // The prefix keeps this referring to the struct above; a bare EniInfo would clash with the
  // member being declared.
  std::optional<model::EniInfo> EniInfo;

  static constexpr auto kRecord = bindings::Record<PopAgentXeniConnection>(
      "com.zandor.qel.model.pop_agent_xeni_connection",
      bindings::Field("default_subnet_route", "DefaultSubnetRoute", &PopAgentXeniConnection::DefaultSubnetRoute,
                      type::Opt(type::String)),
      bindings::Field("eni_info", "EniInfo", &PopAgentXeniConnection::EniInfo, type::Opt(type::Ref<model::EniInfo>)));
};

// The flag sits behind two optionals, GrixtAddons in the resource configuration and the flag
// itself. Both have to be present before its value means on or off.
struct GrixtAddons {
  std::optional<bool> EnableGrixAdvancedAddon;

  static constexpr auto kRecord =
      bindings::Record<GrixtAddons>("com.zandor.qel.model.grixt_addons",
                                    bindings::Field("enable_grix_advanced_addon", "EnableGrixAdvancedAddon",
                                                    &GrixtAddons::EnableGrixAdvancedAddon, type::Opt(type::Boolean)));
};

// One accessor per record; the definitions are in the .cpp file.
bindings::StructTypePtr KmsVpcEndpointBindingType();
bindings::StructTypePtr ZbanEncryptionConfigBindingType();
bindings::StructTypePtr SddcLinkConfigBindingType();
bindings::StructTypePtr EniInfoBindingType();
bindings::StructTypePtr PopAgentXeniConnectionBindingType();
bindings::StructTypePtr GrixtAddonsBindingType();

}  // namespace qel::services::model

// Counterparts of the descriptor lines in the .cpp file, to be kept in step with them.
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::model::KmsVpcEndpoint);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::model::ZbanEncryptionConfig);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::model::SddcLinkConfig);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::model::EniInfo);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::model::PopAgentXeniConnection);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::model::GrixtAddons);
