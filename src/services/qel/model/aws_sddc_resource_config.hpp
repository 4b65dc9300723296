/*
 * Describes a deployed SDDC twice over: as plain C++ members that callers read, and as a constexpr
 * record listing the same members for the bindings runtime. AwsSddcResourceConfigBindingType()
 * hands out the run-time struct type for that record. Nested records are referred to through
 * type::Ref, so the description forms a tree that reaches from this struct through clusters and
 * hosts down to single public addresses. The struct only holds data: it does not check that
 * related members agree.
 */
#pragma once

// What the service deployed for an SDDC on AWS: its network, appliances,
// clusters, hosts and access URLs.

#include "services/qel/model/cluster.hpp"
#include "services/qel/model/model_types.hpp"
#include "services/qel/model/resource_config_parts.hpp"
#include "services/qel/model/sddc_manifest.hpp"
#include "services/qel/model/vpc_info.hpp"

namespace qel::services::model {

// Provider is the one member described as a plain string; the others are described as Opt. A
// std::optional member can say that a value is absent, but the vectors cannot: an empty list is
// all a reader sees, whether the list was left out or sent with no elements.
struct AwsSddcResourceConfig {
  std::optional<std::string> BackupRestoreBucket;
  std::vector<SddcPublicIp> PublicIpPool;
  // The model:: prefix is required. Once this member is declared, VpcInfo inside the struct names
  // the member and no longer the type. The other members that share their type's name are
  // qualified for the same reason.
  std::optional<model::VpcInfo> VpcInfo;
  std::optional<model::KmsVpcEndpoint> KmsVpcEndpoint;
  // Zero and absent are different states here, so test has_value() before treating the number as a
  // limit.
  std::optional<std::int64_t> MaxNumPublicIp;
  // The elements are SddcLinkConfig, although the member carries the name of the request-side
  // type. AwsSddcConfig has a member of the same name whose elements are AccountLinkSddcConfig,
  // and the two vectors do not convert into each other.
  std::vector<SddcLinkConfig> AccountLinkSddcConfig;
  std::optional<model::ZbanEncryptionConfig> ZbanEncryptionConfig;
  // Has the same type as VpcInfo above but is filled independently, so either can be present
  // alone.
  std::optional<model::VpcInfo> VpcInfoPeeredAgent;
  std::optional<std::string> MgmtApplianceNetworkName;
  // Three states, as with the other optional flags: absent, false and true. When it holds false,
  // `if (config.Grixt)` still succeeds, because that tests presence; use value_or(false) or
  // dereference it to get the flag itself.
  std::optional<bool> Grixt;
  std::optional<std::string> MgwId;
  std::optional<std::string> GrixMgrUrl;
  std::optional<std::string> BxqManagementIp;
  std::optional<std::string> BxqUrl;
  std::vector<std::string> Cgws;
  std::vector<std::string> AvailabilityZones;
  std::optional<std::string> ManagementDs;
  std::optional<std::string> GrixApiPublicEndpointUrl;
  StringMap CustomProperties;
  // Independent of CloudUsername as far as the type goes, so check both before using them as a
  // pair.
  std::optional<std::string> CloudPassword;
  std::string Provider;
  // Each cluster brings its own HyxHostList, which is separate from the HyxHosts list of this
  // struct.
  std::vector<Cluster> Clusters;
  std::optional<std::string> HqzManagementIp;
  std::vector<std::string> SddcNetworks;
  std::optional<std::string> CloudUsername;
  // Same element type as Cluster::HyxHostList. Nothing in the struct keeps the two lists in step,
  // so a change to a host in one does not show up in the other.
  std::vector<AwsHyxHost> HyxHosts;
  std::optional<std::string> GrixMgrManagementIp;
  std::optional<std::string> HqzInstanceId;
  std::optional<std::string> HyxClusterId;
  std::optional<std::string> HqzPublicIp;
  std::optional<bool> SkipCreatingVxlan;
  std::optional<std::string> HqzUrl;
  std::optional<model::SddcManifest> SddcManifest;
  std::optional<std::string> VxlanSubnet;
  std::optional<std::string> CloudUserGroup;
  std::optional<std::string> ManagementRp;
  std::optional<std::string> Region;
  std::optional<std::string> WitnessAvailabilityZone;
  std::optional<std::string> SddcId;
  std::optional<model::PopAgentXeniConnection> PopAgentXeniConnection;
  std::vector<std::string> GrixControllerIps;
  std::optional<std::string> HyxHostSubnet;
  std::optional<std::string> SsoDomain;
  std::optional<std::string> DeploymentType;
  std::optional<model::GrixtAddons> GrixtAddons;
  std::optional<bool> DnsWithManagementVmPrivateIp;

  using R = AwsSddcResourceConfig;
  // Must stay below the members and the alias R, because the initializer of a static member sees
  // only what is declared above it. Each Field gives a snake_case name, the C++ member's name, a
  // pointer to the member and its described type. A new member is not part of the record until it
  // has a Field here, and its described type has to fit the C++ type, as Opt(Integer) does for
  // std::optional<std::int64_t>.
  static constexpr auto kRecord = bindings::Record<R>(
      "com.zandor.qel.model.aws_sddc_resource_config",
      bindings::Field("backup_restore_bucket", "BackupRestoreBucket", &R::BackupRestoreBucket, type::Opt(type::String)),
      bindings::Field("public_ip_pool", "PublicIpPool", &R::PublicIpPool,
                      type::Opt(type::List(type::Ref<SddcPublicIp>))),
      bindings::Field("vpc_info", "VpcInfo", &R::VpcInfo, type::Opt(type::Ref<model::VpcInfo>)),
      bindings::Field("kms_vpc_endpoint", "KmsVpcEndpoint", &R::KmsVpcEndpoint,
                      type::Opt(type::Ref<model::KmsVpcEndpoint>)),
      bindings::Field("max_num_public_ip", "MaxNumPublicIp", &R::MaxNumPublicIp, type::Opt(type::Integer)),
      bindings::Field("account_link_sddc_config", "AccountLinkSddcConfig", &R::AccountLinkSddcConfig,
                      type::Opt(type::List(type::Ref<SddcLinkConfig>))),
      bindings::Field("zban_encryption_config", "ZbanEncryptionConfig", &R::ZbanEncryptionConfig,
                      type::Opt(type::Ref<model::ZbanEncryptionConfig>)),
      bindings::Field("vpc_info_peered_agent", "VpcInfoPeeredAgent", &R::VpcInfoPeeredAgent,
                      type::Opt(type::Ref<model::VpcInfo>)),
      bindings::Field("mgmt_appliance_network_name", "MgmtApplianceNetworkName", &R::MgmtApplianceNetworkName,
                      type::Opt(type::String)),
      bindings::Field("grixt", "Grixt", &R::Grixt, type::Opt(type::Boolean)),
      bindings::Field("mgw_id", "MgwId", &R::MgwId, type::Opt(type::String)),
      bindings::Field("grix_mgr_url", "GrixMgrUrl", &R::GrixMgrUrl, type::Opt(type::String)),
      bindings::Field("bxq_management_ip", "BxqManagementIp", &R::BxqManagementIp, type::Opt(type::String)),
      bindings::Field("bxq_url", "BxqUrl", &R::BxqUrl, type::Opt(type::String)),
      bindings::Field("cgws", "Cgws", &R::Cgws, type::Opt(type::List(type::String))),
      bindings::Field("availability_zones", "AvailabilityZones", &R::AvailabilityZones,
                      type::Opt(type::List(type::String))),
      bindings::Field("management_ds", "ManagementDs", &R::ManagementDs, type::Opt(type::String)),
      bindings::Field("grix_api_public_endpoint_url", "GrixApiPublicEndpointUrl", &R::GrixApiPublicEndpointUrl,
                      type::Opt(type::String)),
      bindings::Field("custom_properties", "CustomProperties", &R::CustomProperties,
                      type::Opt(type::Map(type::String, type::String))),
      bindings::Field("cloud_password", "CloudPassword", &R::CloudPassword, type::Opt(type::String)),
      bindings::Field("provider", "Provider", &R::Provider, type::String),
      bindings::Field("clusters", "Clusters", &R::Clusters, type::Opt(type::List(type::Ref<Cluster>))),
      bindings::Field("hqz_management_ip", "HqzManagementIp", &R::HqzManagementIp, type::Opt(type::String)),
      bindings::Field("sddc_networks", "SddcNetworks", &R::SddcNetworks, type::Opt(type::List(type::String))),
      bindings::Field("cloud_username", "CloudUsername", &R::CloudUsername, type::Opt(type::String)),
      bindings::Field("hyx_hosts", "HyxHosts", &R::HyxHosts, type::Opt(type::List(type::Ref<AwsHyxHost>))),
      bindings::Field("grix_mgr_management_ip", "GrixMgrManagementIp", &R::GrixMgrManagementIp,
                      type::Opt(type::String)),
      bindings::Field("hqz_instance_id", "HqzInstanceId", &R::HqzInstanceId, type::Opt(type::String)),
      bindings::Field("hyx_cluster_id", "HyxClusterId", &R::HyxClusterId, type::Opt(type::String)),
      bindings::Field("hqz_public_ip", "HqzPublicIp", &R::HqzPublicIp, type::Opt(type::String)),
      bindings::Field("skip_creating_vxlan", "SkipCreatingVxlan", &R::SkipCreatingVxlan, type::Opt(type::Boolean)),
      bindings::Field("hqz_url", "HqzUrl", &R::HqzUrl, type::Opt(type::String)),
      bindings::Field("sddc_manifest", "SddcManifest", &R::SddcManifest, type::Opt(type::Ref<model::SddcManifest>)),
      bindings::Field("vxlan_subnet", "VxlanSubnet", &R::VxlanSubnet, type::Opt(type::String)),
      bindings::Field("cloud_user_group", "CloudUserGroup", &R::CloudUserGroup, type::Opt(type::String)),
      bindings::Field("management_rp", "ManagementRp", &R::ManagementRp, type::Opt(type::String)),
      bindings::Field("region", "Region", &R::Region, type::Opt(type::String)),
      bindings::Field("witness_availability_zone", "WitnessAvailabilityZone", &R::WitnessAvailabilityZone,
                      type::Opt(type::String)),
      bindings::Field("sddc_id", "SddcId", &R::SddcId, type::Opt(type::String)),
      bindings::Field("pop_agent_xeni_connection", "PopAgentXeniConnection", &R::PopAgentXeniConnection,
                      type::Opt(type::Ref<model::PopAgentXeniConnection>)),
      bindings::Field("grix_controller_ips", "GrixControllerIps", &R::GrixControllerIps,
                      type::Opt(type::List(type::String))),
      bindings::Field("hyx_host_subnet", "HyxHostSubnet", &R::HyxHostSubnet, type::Opt(type::String)),
      bindings::Field("sso_domain", "SsoDomain", &R::SsoDomain, type::Opt(type::String)),
      bindings::Field("deployment_type", "DeploymentType", &R::DeploymentType, type::Opt(type::String)),
      bindings::Field("grixt_addons", "GrixtAddons", &R::GrixtAddons, type::Opt(type::Ref<model::GrixtAddons>)),
      bindings::Field("dns_with_management_vm_private_ip", "DnsWithManagementVmPrivateIp",
                      &R::DnsWithManagementVmPrivateIp, type::Opt(type::Boolean)));
};

// Lets callers obtain the struct type without naming the StructTypeOf template themselves.
bindings::StructTypePtr AwsSddcResourceConfigBindingType();

}  // namespace qel::services::model

// Pairs with the PLIX_RECORD_DESCRIPTORS line in the .cpp file. It stands outside the namespace,
// hence the fully qualified name.
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::model::AwsSddcResourceConfig);
