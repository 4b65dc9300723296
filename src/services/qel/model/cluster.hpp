/*
 * Models a cluster as a small tree: a cluster owns its hosts, and a host owns a pool of public
 * addresses, all stored by value. The records are defined from the leaves up, so that each one is
 * complete before another embeds it. Every struct pairs its members with a kRecord that describes
 * them to the bindings runtime, and the accessors at the end expose those descriptions. Copying a
 * cluster therefore copies all of its hosts and their addresses too.
 */
#pragma once

// The clusters of a deployed SDDC, their hosts and the public addresses of
// the SDDC.

#include "services/qel/model/model_types.hpp"

namespace qel::services::model {

// Used in two places: the pool of the whole SDDC and the internal pool of a single host. Only the
// address itself is described as mandatory.
struct SddcPublicIp {
  std::string PublicIp;
  std::optional<std::string> Name;
  std::optional<std::string> AllocationId;
  // The destination and source translation rules are identified separately, so an address may
  // carry one identifier without the other.
  std::optional<std::string> DnatRuleId;
  std::optional<std::string> AssociatedPrivateIp;
  std::optional<std::string> SnatRuleId;

  // The pointers name members declared above, so this initializer cannot be moved to the top of
  // the struct.
  static constexpr auto kRecord = bindings::Record<SddcPublicIp>(
      "com.zandor.qel.model.sddc_public_ip",
      bindings::Field("public_ip", "PublicIp", &SddcPublicIp::PublicIp, type::String),
      bindings::Field("name", "Name", &SddcPublicIp::Name, type::Opt(type::String)),
      bindings::Field("allocation_id", "AllocationId", &SddcPublicIp::AllocationId, type::Opt(type::String)),
      bindings::Field("dnat_rule_id", "DnatRuleId", &SddcPublicIp::DnatRuleId, type::Opt(type::String)),
      bindings::Field("associated_private_ip", "AssociatedPrivateIp", &SddcPublicIp::AssociatedPrivateIp,
                      type::Opt(type::String)),
      bindings::Field("snat_rule_id", "SnatRuleId", &SddcPublicIp::SnatRuleId, type::Opt(type::String)));
};

// Appears both inside a cluster and directly in the SDDC's resource configuration. All identifying
// members except Provider are optional, so code that looks a host up by HyxId or Hostname has to
// allow for nullopt.
struct AwsHyxHost {
  // An empty pool does not reveal whether the list was absent or had no entries, even though its
  // description is Opt.
  std::vector<SddcPublicIp> InternalPublicIpPool;
  std::optional<std::string> Name;
  std::optional<std::string> AvailabilityZone;
  std::optional<std::string> HyxId;
  std::optional<std::string> Hostname;
  // Not wrapped in std::optional, in line with the plain type::String in its Field; it stays an
  // empty string until something fills it in.
  std::string Provider;
  std::optional<std::string> InstanceType;
  std::optional<std::string> MacAddress;
  StringMap CustomProperties;
  std::optional<std::string> HyxState;

  static constexpr auto kRecord = bindings::Record<AwsHyxHost>(
      "com.zandor.qel.model.aws_hyx_host",
      bindings::Field("internal_public_ip_pool", "InternalPublicIpPool", &AwsHyxHost::InternalPublicIpPool,
                      type::Opt(type::List(type::Ref<SddcPublicIp>))),
      bindings::Field("name", "Name", &AwsHyxHost::Name, type::Opt(type::String)),
      bindings::Field("availability_zone", "AvailabilityZone", &AwsHyxHost::AvailabilityZone, type::Opt(type::String)),
      bindings::Field("hyx_id", "HyxId", &AwsHyxHost::HyxId, type::Opt(type::String)),
      bindings::Field("hostname", "Hostname", &AwsHyxHost::Hostname, type::Opt(type::String)),
      bindings::Field("provider", "Provider", &AwsHyxHost::Provider, type::String),
      bindings::Field("instance_type", "InstanceType", &AwsHyxHost::InstanceType, type::Opt(type::String)),
      bindings::Field("mac_address", "MacAddress", &AwsHyxHost::MacAddress, type::Opt(type::String)),
      bindings::Field("custom_properties", "CustomProperties", &AwsHyxHost::CustomProperties,
                      type::Opt(type::Map(type::String, type::String))),
      bindings::Field("hyx_state", "HyxState", &AwsHyxHost::HyxState, type::Opt(type::String)));
};

// Every figure is optional on its own, so a sum over several capacities must decide how to count a
// missing value rather than read it as zero.
struct EntityCapacity {
  // Counted in GiB, so a conversion to bytes multiplies by 1,073,741,824; for example, 512 becomes
  // 549,755,813,888, which needs 64-bit arithmetic.
  std::optional<std::int64_t> StorageCapacityGib;
  std::optional<std::int64_t> MemoryCapacityGib;
  std::optional<std::int64_t> TotalNumberOfCores;
  std::optional<std::int64_t> NumberOfSsds;
  // The only fractional figure here. It is described as Double while the others are Integer, so a
  // value such as 2.5 keeps its fraction.
  std::optional<double> CpuCapacityGhz;
  std::optional<std::int64_t> NumberOfSockets;

  static constexpr auto kRecord = bindings::Record<EntityCapacity>(
      "com.zandor.qel.model.entity_capacity",
      bindings::Field("storage_capacity_gib", "StorageCapacityGib", &EntityCapacity::StorageCapacityGib,
                      type::Opt(type::Integer)),
      bindings::Field("memory_capacity_gib", "MemoryCapacityGib", &EntityCapacity::MemoryCapacityGib,
                      type::Opt(type::Integer)),
      bindings::Field("total_number_of_cores", "TotalNumberOfCores", &EntityCapacity::TotalNumberOfCores,
                      type::Opt(type::Integer)),
      bindings::Field("number_of_ssds", "NumberOfSsds", &EntityCapacity::NumberOfSsds, type::Opt(type::Integer)),
      bindings::Field("cpu_capacity_ghz", "CpuCapacityGhz", &EntityCapacity::CpuCapacityGhz, type::Opt(type::Double)),
      bindings::Field("number_of_sockets", "NumberOfSockets", &EntityCapacity::NumberOfSockets,
                      type::Opt(type::Integer)));
};

// The name is mandatory once this record exists; the absence of key information is expressed one
// level up, by an empty Cluster::AwsKmsInfo.
struct AwsKmsInfo {
  std::string AmazonResourceName;

  static constexpr auto kRecord = bindings::Record<AwsKmsInfo>(
      "com.zandor.qel.model.aws_kms_info",
      bindings::Field("amazon_resource_name", "AmazonResourceName", &AwsKmsInfo::AmazonResourceName, type::String));
};

// Cluster-level counterpart to AwsHyxHost::InstanceType. The two are stored separately and can
// differ.
struct HyxHostInfo {
  std::optional<std::string> InstanceType;

  static constexpr auto kRecord = bindings::Record<HyxHostInfo>(
      "com.zandor.qel.model.hyx_host_info",
      bindings::Field("instance_type", "InstanceType", &HyxHostInfo::InstanceType, type::Opt(type::String)));
};

// ClusterId is the only member described as mandatory, which makes it the one to identify a
// cluster by; ClusterName may be missing.
struct Cluster {
  std::vector<AwsHyxHost> HyxHostList;
  std::optional<std::string> ClusterState;
  // Qualified because the member hides the type of the same name for the rest of the struct.
  // HyxHostInfo below needs the prefix for the same reason, while EntityCapacity does not, as no
  // member is called that.
  std::optional<model::AwsKmsInfo> AwsKmsInfo;
  std::optional<model::HyxHostInfo> HyxHostInfo;
  // Stored apart from ClusterCapacity->TotalNumberOfCores; neither number is calculated from the
  // other here.
  std::optional<std::int64_t> HostCpuCoresCount;
  // std::optional needs a complete type, so EntityCapacity has to be defined above this struct.
  std::optional<EntityCapacity> ClusterCapacity;
  std::string ClusterId;
  std::optional<std::string> ClusterName;

  // The nested records are referred to by C++ type through type::Ref, so renaming one of those
  // structs means changing its Ref here as well.
  static constexpr auto kRecord = bindings::Record<Cluster>(
      "com.zandor.qel.model.cluster",
      bindings::Field("hyx_host_list", "HyxHostList", &Cluster::HyxHostList,
                      type::Opt(type::List(type::Ref<AwsHyxHost>))),
      bindings::Field("cluster_state", "ClusterState", &Cluster::ClusterState, type::Opt(type::String)),
      bindings::Field("aws_kms_info", "AwsKmsInfo", &Cluster::AwsKmsInfo, type::Opt(type::Ref<model::AwsKmsInfo>)),
      bindings::Field("hyx_host_info", "HyxHostInfo", &Cluster::HyxHostInfo, type::Opt(type::Ref<model::HyxHostInfo>)),
      bindings::Field("host_cpu_cores_count", "HostCpuCoresCount", &Cluster::HostCpuCoresCount,
                      type::Opt(type::Integer)),
      bindings::Field("cluster_capacity", "ClusterCapacity", &Cluster::ClusterCapacity,
                      type::Opt(type::Ref<EntityCapacity>)),
      bindings::Field("cluster_id", "ClusterId", &Cluster::ClusterId, type::String),
      bindings::Field("cluster_name", "ClusterName", &Cluster::ClusterName, type::Opt(type::String)));
};

// Declared for all six records, including those that are otherwise reached only as part of a
// cluster.
bindings::StructTypePtr SddcPublicIpBindingType();
bindings::StructTypePtr AwsHyxHostBindingType();
bindings::StructTypePtr EntityCapacityBindingType();
bindings::StructTypePtr AwsKmsInfoBindingType();
bindings::StructTypePtr HyxHostInfoBindingType();
bindings::StructTypePtr ClusterBindingType();

}  // namespace qel::services::model

// The .cpp file holds the matching line for each of these records.
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::model::SddcPublicIp);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::model::AwsHyxHost);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::model::EntityCapacity);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::model::AwsKmsInfo);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::model::HyxHostInfo);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::model::Cluster);
