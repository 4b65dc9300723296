/*
 * Models a linked VPC as a nested record and connected services as a flat name and flag, each with
 * its own list result. A subnet record is embedded by value in the VPC record, which in turn is
 * embedded in its list, so copying a list result copies the whole tree. Both lists take their
 * paging and link fields from the shared header. The two differ in how strict they are about the
 * results field, which matters when building or reading one by analogy with the other.
 */
#pragma once

// The customer VPC linked to an SDDC and the services reachable through it.

#include "services/grixt-qel-aws-integration/model/list_result_header.hpp"

namespace qel::services::grixt_qel_aws_integration::model {

// Has to be defined ahead of LinkedVpcInfo, which stores these by value and refers to the type in
// its own table.
struct LinkedSubnetInfo {
  std::string Cidr;
  std::string Id;
  std::string AvailabilityZone;

  static constexpr auto kRecord = bindings::Record<LinkedSubnetInfo>(
      "com.zandor.model.linked_subnet_info", bindings::Field("cidr", "Cidr", &LinkedSubnetInfo::Cidr, type::String),
      bindings::Field("id", "Id", &LinkedSubnetInfo::Id, type::String),
      bindings::Field("availability_zone", "AvailabilityZone", &LinkedSubnetInfo::AvailabilityZone, type::String));
};

// Only ActiveEni, LinkedVpcId and ServiceArnRole can be unset. The required strings start out
// empty, so a forgotten assignment looks like an empty value and not like a missing one.
struct LinkedVpcInfo {
  std::string ArnRole;
  std::optional<std::string> ActiveEni;
  std::optional<std::string> LinkedVpcId;
  // This list and the NAT addresses, route tables and subnets below are required on the wire: an
  // empty vector stands for a list with no entries, not for an omitted field.
  std::vector<std::string> LinkedVpcAddresses;
  std::vector<std::string> LinkedVpcNatIps;
  std::string LinkedAccount;
  std::vector<std::string> RouteTableIds;
  std::optional<std::string> ServiceArnRole;
  std::vector<LinkedSubnetInfo> LinkedVpcSubnets;
  std::string ExternalId;

  // Several members share a C++ type, so pairing a wire name with the wrong member pointer still
  // compiles, for example arn_role with &LinkedVpcInfo::ExternalId. Check both names and the
  // pointer when editing an entry.
  static constexpr auto kRecord = bindings::Record<LinkedVpcInfo>(
      "com.zandor.model.linked_vpc_info", bindings::Field("arn_role", "ArnRole", &LinkedVpcInfo::ArnRole, type::String),
      bindings::Field("active_eni", "ActiveEni", &LinkedVpcInfo::ActiveEni, type::Opt(type::String)),
      bindings::Field("linked_vpc_id", "LinkedVpcId", &LinkedVpcInfo::LinkedVpcId, type::Opt(type::String)),
      bindings::Field("linked_vpc_addresses", "LinkedVpcAddresses", &LinkedVpcInfo::LinkedVpcAddresses,
                      type::List(type::String)),
      bindings::Field("linked_vpc_nat_ips", "LinkedVpcNatIps", &LinkedVpcInfo::LinkedVpcNatIps,
                      type::List(type::String)),
      bindings::Field("linked_account", "LinkedAccount", &LinkedVpcInfo::LinkedAccount, type::String),
      bindings::Field("route_table_ids", "RouteTableIds", &LinkedVpcInfo::RouteTableIds, type::List(type::String)),
      bindings::Field("service_arn_role", "ServiceArnRole", &LinkedVpcInfo::ServiceArnRole, type::Opt(type::String)),
      bindings::Field("linked_vpc_subnets", "LinkedVpcSubnets", &LinkedVpcInfo::LinkedVpcSubnets,
                      type::List(type::Ref<LinkedSubnetInfo>)),
      bindings::Field("external_id", "ExternalId", &LinkedVpcInfo::ExternalId, type::String));
};

struct LinkedVpcsListResult : ListResultHeader {
  std::vector<LinkedVpcInfo> Results;

  // The header table is passed in and not copied out by hand, so this record adds a single entry
  // of its own.
  static constexpr auto kRecord =
      RecordWithHeader<LinkedVpcsListResult>("com.zandor.model.linked_vpcs_list_result", kListResultHeaderFields,
                                             bindings::Field("results", "Results", &LinkedVpcsListResult::Results,
                                                             type::Opt(type::List(type::Ref<LinkedVpcInfo>))));
};

struct ConnectedServiceStatus {
  // Three states: nullopt, false and true. Testing the optional itself only asks whether a value
  // is present, so an Enabled that holds false still passes if (status.Enabled); compare with true
  // or use value_or(false).
  std::optional<bool> Enabled;
  std::optional<std::string> Name;

  static constexpr auto kRecord = bindings::Record<ConnectedServiceStatus>(
      "com.zandor.model.connected_service_status",
      bindings::Field("enabled", "Enabled", &ConnectedServiceStatus::Enabled, type::Opt(type::Boolean)),
      bindings::Field("name", "Name", &ConnectedServiceStatus::Name, type::Opt(type::String)));
};

// Unlike the other list results, "results" is required here.
struct ConnectedServiceListResult : ListResultHeader {
  std::vector<ConnectedServiceStatus> Results;

  // The missing type::Opt is what makes the field required; the vector member is declared just as
  // in the optional lists.
  static constexpr auto kRecord = RecordWithHeader<ConnectedServiceListResult>(
      "com.zandor.model.connected_service_list_result", kListResultHeaderFields,
      bindings::Field("results", "Results", &ConnectedServiceListResult::Results,
                      type::List(type::Ref<ConnectedServiceStatus>)));
};

bindings::StructTypePtr LinkedSubnetInfoBindingType();
bindings::StructTypePtr LinkedVpcInfoBindingType();
bindings::StructTypePtr LinkedVpcsListResultBindingType();
bindings::StructTypePtr ConnectedServiceStatusBindingType();
bindings::StructTypePtr ConnectedServiceListResultBindingType();

}  // namespace qel::services::grixt_qel_aws_integration::model

PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::grixt_qel_aws_integration::model::LinkedSubnetInfo);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::grixt_qel_aws_integration::model::LinkedVpcInfo);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::grixt_qel_aws_integration::model::LinkedVpcsListResult);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::grixt_qel_aws_integration::model::ConnectedServiceStatus);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::grixt_qel_aws_integration::model::ConnectedServiceListResult);
