/*
 * Describes the connected AWS accounts of an organisation and two views of their subnets.
 * AwsCompatibleSubnets is a tree: its map leads to VpcInfoSubnets, each of which holds a list of
 * SubnetInfo. AwsSubnet is a flat record that carries its VPC and account details itself. Each
 * struct keeps a constexpr kRecord that binds wire names to members, and the two must change
 * together. Only the connected account includes the entity header.
 */
#pragma once

// The customer's AWS accounts connected to an organisation and the subnets
// of theirs an SDDC can be linked to.

#include "services/qel/model/model_types.hpp"

namespace qel::services::model {

// To find a shadow account, look up the region first and the zone second, for example "us-west-2"
// and then "us-west-2a". Use find at both levels, since operator[] on a std::map inserts an empty
// entry for an unknown key.
struct AwsCustomerConnectedAccount : EntityHeader {
  std::optional<std::string> PolicyPayerArn;
  // Region to (availability zone to shadow account).
  std::map<std::string, StringMap> RegionToAzToShadowMapping;
  // The organisation as a field of the account itself, separate from the user fields that come
  // from the header.
  std::optional<std::string> OrgId;
  std::optional<std::string> CfStackName;
  std::optional<std::string> State;
  // Kept as a string, which preserves leading zeros: "001234567890" would lose two digits as an
  // integer.
  std::optional<std::string> AccountNumber;
  std::optional<std::string> PolicyServiceArn;
  std::optional<std::string> PolicyExternalId;
  std::optional<std::string> PolicyPayerLinkedArn;

  using R = AwsCustomerConnectedAccount;
  // The alias R only shortens the member pointers. It has to precede this line, as do the members,
  // because a static member's initializer sees only what is declared above it. The nested Map type
  // mirrors the map of StringMap, with strings as keys at both levels.
  static constexpr auto kRecord = RecordWithHeader<R>(
      "com.zandor.qel.model.aws_customer_connected_account", kEntityHeaderFields,
      bindings::Field("policy_payer_arn", "PolicyPayerArn", &R::PolicyPayerArn, type::Opt(type::String)),
      bindings::Field("region_to_az_to_shadow_mapping", "RegionToAzToShadowMapping", &R::RegionToAzToShadowMapping,
                      type::Opt(type::Map(type::String, type::Map(type::String, type::String)))),
      bindings::Field("org_id", "OrgId", &R::OrgId, type::Opt(type::String)),
      bindings::Field("cf_stack_name", "CfStackName", &R::CfStackName, type::Opt(type::String)),
      bindings::Field("state", "State", &R::State, type::Opt(type::String)),
      bindings::Field("account_number", "AccountNumber", &R::AccountNumber, type::Opt(type::String)),
      bindings::Field("policy_service_arn", "PolicyServiceArn", &R::PolicyServiceArn, type::Opt(type::String)),
      bindings::Field("policy_external_id", "PolicyExternalId", &R::PolicyExternalId, type::Opt(type::String)),
      bindings::Field("policy_payer_linked_arn", "PolicyPayerLinkedArn", &R::PolicyPayerLinkedArn,
                      type::Opt(type::String)));
};

// One subnet as it appears inside a VpcInfoSubnets. It repeats the identifier and address block of
// its VPC, so an entry can be used apart from its parent. It resembles AwsSubnet but is a separate
// record with its own wire names.
struct SubnetInfo {
  // Has three states: unset, false and true. Writing if (Compatible) tests only whether a value is
  // present, so a subnet marked false would pass; compare with true or use value_or(false).
  std::optional<bool> Compatible;
  std::optional<std::string> ConnectedAccountId;
  std::optional<std::string> RegionName;
  std::optional<std::string> AvailabilityZone;
  std::optional<std::string> SubnetId;
  std::optional<std::string> SubnetCidrBlock;
  // Found only in this record; AwsSubnet has no counterpart, so converting to that type drops it.
  std::optional<std::string> Note;
  std::optional<std::string> VpcId;
  std::optional<std::string> VpcCidrBlock;
  // The name of the subnet entry, optional like the rest, so do not rely on it as a key.
  std::optional<std::string> Name;

  static constexpr auto kRecord = bindings::Record<SubnetInfo>(
      "com.zandor.qel.model.subnet_info",
      bindings::Field("compatible", "Compatible", &SubnetInfo::Compatible, type::Opt(type::Boolean)),
      bindings::Field("connected_account_id", "ConnectedAccountId", &SubnetInfo::ConnectedAccountId,
                      type::Opt(type::String)),
      bindings::Field("region_name", "RegionName", &SubnetInfo::RegionName, type::Opt(type::String)),
      bindings::Field("availability_zone", "AvailabilityZone", &SubnetInfo::AvailabilityZone, type::Opt(type::String)),
      bindings::Field("subnet_id", "SubnetId", &SubnetInfo::SubnetId, type::Opt(type::String)),
      bindings::Field("subnet_cidr_block", "SubnetCidrBlock", &SubnetInfo::SubnetCidrBlock, type::Opt(type::String)),
      bindings::Field("note", "Note", &SubnetInfo::Note, type::Opt(type::String)),
      bindings::Field("vpc_id", "VpcId", &SubnetInfo::VpcId, type::Opt(type::String)),
      bindings::Field("vpc_cidr_block", "VpcCidrBlock", &SubnetInfo::VpcCidrBlock, type::Opt(type::String)),
      bindings::Field("name", "Name", &SubnetInfo::Name, type::Opt(type::String)));
};

// Groups subnets under one VPC. The struct comes after SubnetInfo because it stores those records
// by value and refers to their binding.
struct VpcInfoSubnets {
  std::optional<std::string> VpcId;
  // The address block of the VPC is "cidr_block" on the wire here, but "vpc_cidr_block" in the
  // subnet records.
  std::optional<std::string> CidrBlock;
  std::optional<std::string> Description;
  // Empty both when the VPC has no subnets and when the optional list was not sent.
  std::vector<SubnetInfo> Subnets;

  static constexpr auto kRecord = bindings::Record<VpcInfoSubnets>(
      "com.zandor.qel.model.vpc_info_subnets",
      bindings::Field("vpc_id", "VpcId", &VpcInfoSubnets::VpcId, type::Opt(type::String)),
      bindings::Field("cidr_block", "CidrBlock", &VpcInfoSubnets::CidrBlock, type::Opt(type::String)),
      bindings::Field("description", "Description", &VpcInfoSubnets::Description, type::Opt(type::String)),
      bindings::Field("subnets", "Subnets", &VpcInfoSubnets::Subnets, type::Opt(type::List(type::Ref<SubnetInfo>))));
};

// The root of the tree. To visit each subnet, walk the values of VpcMap and then the Subnets of
// each value; the zones are a separate list beside the map.
struct AwsCompatibleSubnets {
  std::vector<std::string> CustomerAvailableZones;
  // Iteration follows the sorted order of the keys, not the order in which the service sent the
  // entries. An absent map and an empty one look alike.
  std::map<std::string, VpcInfoSubnets> VpcMap;

  static constexpr auto kRecord = bindings::Record<AwsCompatibleSubnets>(
      "com.zandor.qel.model.aws_compatible_subnets",
      bindings::Field("customer_available_zones", "CustomerAvailableZones",
                      &AwsCompatibleSubnets::CustomerAvailableZones, type::Opt(type::List(type::String))),
      bindings::Field("vpc_map", "VpcMap", &AwsCompatibleSubnets::VpcMap,
                      type::Opt(type::Map(type::String, type::Ref<VpcInfoSubnets>))));
};

// The flat form, with no enclosing VPC record, so the VPC fields here are the only link from the
// subnet to its VPC.
struct AwsSubnet {
  std::optional<std::string> ConnectedAccountId;
  std::optional<std::string> RegionName;
  std::optional<std::string> AvailabilityZone;
  std::optional<std::string> SubnetId;
  std::optional<std::string> SubnetCidrBlock;
  // The wire name is "is_compatible", against "compatible" in SubnetInfo, so the two records
  // cannot be read through each other's bindings. An unset value again differs from false.
  std::optional<bool> IsCompatible;
  std::optional<std::string> VpcId;
  std::optional<std::string> VpcCidrBlock;
  std::optional<std::string> Name;

  // An entry whose member pointer names the wrong field of the same type would still compile, for
  // example SubnetCidrBlock in place of VpcCidrBlock, so check each pair when editing.
  static constexpr auto kRecord = bindings::Record<AwsSubnet>(
      "com.zandor.qel.model.aws_subnet",
      bindings::Field("connected_account_id", "ConnectedAccountId", &AwsSubnet::ConnectedAccountId,
                      type::Opt(type::String)),
      bindings::Field("region_name", "RegionName", &AwsSubnet::RegionName, type::Opt(type::String)),
      bindings::Field("availability_zone", "AvailabilityZone", &AwsSubnet::AvailabilityZone, type::Opt(type::String)),
      bindings::Field("subnet_id", "SubnetId", &AwsSubnet::SubnetId, type::Opt(type::String)),
      bindings::Field("subnet_cidr_block", "SubnetCidrBlock", &AwsSubnet::SubnetCidrBlock, type::Opt(type::String)),
      bindings::Field("is_compatible", "IsCompatible", &AwsSubnet::IsCompatible, type::Opt(type::Boolean)),
      bindings::Field("vpc_id", "VpcId", &AwsSubnet::VpcId, type::Opt(type::String)),
      bindings::Field("vpc_cidr_block", "VpcCidrBlock", &AwsSubnet::VpcCidrBlock, type::Opt(type::String)),
      bindings::Field("name", "Name", &AwsSubnet::Name, type::Opt(type::String)));
};

// Declared here and defined in the .cpp file, so callers get a record's binding type without
// naming StructTypeOf themselves.
bindings::StructTypePtr AwsCustomerConnectedAccountBindingType();
bindings::StructTypePtr SubnetInfoBindingType();
bindings::StructTypePtr VpcInfoSubnetsBindingType();
bindings::StructTypePtr AwsCompatibleSubnetsBindingType();
bindings::StructTypePtr AwsSubnetBindingType();

}  // namespace qel::services::model

PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::model::AwsCustomerConnectedAccount);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::model::SubnetInfo);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::model::VpcInfoSubnets);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::model::AwsCompatibleSubnets);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::model::AwsSubnet);
