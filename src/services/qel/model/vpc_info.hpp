/*
 * Models a VPC in two layers. VpcInfo is the root and carries a long flat set of identifiers, all
 * optional strings except the list VifIds. Below it hangs a tree: AvailableZones holds
 * AvailableZoneInfo, each with its Subnets, each with its SubnetRouteTableInfo entries. Route
 * tables also appear directly under the root as a map of RouteTableInfo. The structs are declared
 * from the leaves up, so that each is complete where the next one uses it, and each kRecord maps
 * the members to their wire names.
 */
#pragma once

// The VPC of a deployed SDDC: its identifiers, availability zones, subnets
// and route tables.

#include "services/qel/model/model_types.hpp"

namespace qel::services::model {

// Ties a subnet to a route table by identifiers alone. It holds no RouteTableInfo, so the name of
// the table is not found here.
struct SubnetRouteTableInfo {
  std::optional<std::string> SubnetId;
  std::optional<std::string> AssociationId;
  // Spelled as one word, on the wire too: "routetable_id". VpcInfo::RouteTableId maps to
  // "route_table_id", so the two wire names are not interchangeable.
  std::optional<std::string> RoutetableId;

  static constexpr auto kRecord = bindings::Record<SubnetRouteTableInfo>(
      "com.zandor.qel.model.subnet_route_table_info",
      bindings::Field("subnet_id", "SubnetId", &SubnetRouteTableInfo::SubnetId, type::Opt(type::String)),
      bindings::Field("association_id", "AssociationId", &SubnetRouteTableInfo::AssociationId, type::Opt(type::String)),
      bindings::Field("routetable_id", "RoutetableId", &SubnetRouteTableInfo::RoutetableId, type::Opt(type::String)));
};

// One subnet within a zone. Its SubnetId may also be repeated in the RouteTables entries, which
// have a subnet_id of their own; nothing here checks that they agree.
struct Subnet {
  std::optional<std::string> SubnetId;
  std::optional<std::string> Name;
  // An empty vector covers both an absent list and a list without entries. The element type has to
  // be declared above, because kRecord refers to it through type::Ref.
  std::vector<SubnetRouteTableInfo> RouteTables;

  static constexpr auto kRecord =
      bindings::Record<Subnet>("com.zandor.qel.model.subnet",
                               bindings::Field("subnet_id", "SubnetId", &Subnet::SubnetId, type::Opt(type::String)),
                               bindings::Field("name", "Name", &Subnet::Name, type::Opt(type::String)),
                               bindings::Field("route_tables", "RouteTables", &Subnet::RouteTables,
                                               type::Opt(type::List(type::Ref<SubnetRouteTableInfo>))));
};

// The middle level of the tree. Finding a subnet by its identifier takes two nested loops from
// VpcInfo, over AvailableZones and then over Subnets, as neither level is keyed.
struct AvailableZoneInfo {
  std::vector<Subnet> Subnets;
  std::optional<std::string> Name;

  static constexpr auto kRecord = bindings::Record<AvailableZoneInfo>(
      "com.zandor.qel.model.available_zone_info",
      bindings::Field("subnets", "Subnets", &AvailableZoneInfo::Subnets, type::Opt(type::List(type::Ref<Subnet>))),
      bindings::Field("name", "Name", &AvailableZoneInfo::Name, type::Opt(type::String)));
};

// The entry type of VpcInfo::Routetables. It has its own Id besides the map key, and the record
// does not say that the two are equal, so do not swap one for the other unchecked.
struct RouteTableInfo {
  std::optional<std::string> Name;
  std::optional<std::string> Id;

  static constexpr auto kRecord =
      bindings::Record<RouteTableInfo>("com.zandor.qel.model.route_table_info",
                                       bindings::Field("name", "Name", &RouteTableInfo::Name, type::Opt(type::String)),
                                       bindings::Field("id", "Id", &RouteTableInfo::Id, type::Opt(type::String)));
};

struct VpcInfo {
  // The address range is kept as text. Nothing here parses or validates it, so code that needs the
  // prefix length must split the string itself and cope with a malformed one.
  std::optional<std::string> VpcCidr;
  std::optional<std::string> VgwId;
  std::optional<std::string> HyxPublicSecurityGroupId;
  // The one identifier here that is a list. Being a plain vector, it is empty rather than unset
  // when there are none.
  std::vector<std::string> VifIds;
  std::optional<std::string> VmSecurityGroupId;
  // A single identifier, separate from the Routetables map at the end of the struct and from
  // VgwRouteTableId.
  std::optional<std::string> RouteTableId;
  std::optional<std::string> EdgeSubnetId;
  std::optional<std::string> Id;
  std::optional<std::string> ApiAssociationId;
  std::optional<std::string> ApiSubnetId;
  std::optional<std::string> PrivateSubnetId;
  std::optional<std::string> PrivateAssociationId;
  std::optional<std::string> HyxSecurityGroupId;
  // The subnet, association and security group identifiers come both bare and with a prefix:
  // SubnetId stands beside EdgeSubnetId, ApiSubnetId and PrivateSubnetId. All are the same C++
  // type, so the compiler will not catch one used for another.
  std::optional<std::string> SubnetId;
  std::optional<std::string> InternetGatewayId;
  std::optional<std::string> SecurityGroupId;
  std::optional<std::string> AssociationId;
  std::optional<std::string> VgwRouteTableId;
  std::optional<std::string> EdgeAssociationId;
  std::optional<std::string> Provider;
  std::optional<std::string> PeeringConnectionId;
  std::optional<std::string> NetworkType;
  std::vector<AvailableZoneInfo> AvailableZones;
  // Being a std::map, it is iterated in key order, not in the order of arrival. Looking up with
  // operator[] would insert an empty RouteTableInfo for an unknown key; find() leaves the map
  // unchanged.
  std::map<std::string, RouteTableInfo> Routetables;

  // Each line names its field three times: the wire name, the C++ name as text and the member
  // pointer. The compiler checks only the pointer, and most fields share one type, so a line
  // copied with the wrong member would still compile.
  static constexpr auto kRecord = bindings::Record<VpcInfo>(
      "com.zandor.qel.model.vpc_info",
      bindings::Field("vpc_cidr", "VpcCidr", &VpcInfo::VpcCidr, type::Opt(type::String)),
      bindings::Field("vgw_id", "VgwId", &VpcInfo::VgwId, type::Opt(type::String)),
      bindings::Field("hyx_public_security_group_id", "HyxPublicSecurityGroupId", &VpcInfo::HyxPublicSecurityGroupId,
                      type::Opt(type::String)),
      bindings::Field("vif_ids", "VifIds", &VpcInfo::VifIds, type::Opt(type::List(type::String))),
      bindings::Field("vm_security_group_id", "VmSecurityGroupId", &VpcInfo::VmSecurityGroupId,
                      type::Opt(type::String)),
      bindings::Field("route_table_id", "RouteTableId", &VpcInfo::RouteTableId, type::Opt(type::String)),
      bindings::Field("edge_subnet_id", "EdgeSubnetId", &VpcInfo::EdgeSubnetId, type::Opt(type::String)),
      bindings::Field("id", "Id", &VpcInfo::Id, type::Opt(type::String)),
      bindings::Field("api_association_id", "ApiAssociationId", &VpcInfo::ApiAssociationId, type::Opt(type::String)),
      bindings::Field("api_subnet_id", "ApiSubnetId", &VpcInfo::ApiSubnetId, type::Opt(type::String)),
      bindings::Field("private_subnet_id", "PrivateSubnetId", &VpcInfo::PrivateSubnetId, type::Opt(type::String)),
      bindings::Field("private_association_id", "PrivateAssociationId", &VpcInfo::PrivateAssociationId,
                      type::Opt(type::String)),
      bindings::Field("hyx_security_group_id", "HyxSecurityGroupId", &VpcInfo::HyxSecurityGroupId,
                      type::Opt(type::String)),
      bindings::Field("subnet_id", "SubnetId", &VpcInfo::SubnetId, type::Opt(type::String)),
      bindings::Field("internet_gateway_id", "InternetGatewayId", &VpcInfo::InternetGatewayId, type::Opt(type::String)),
      bindings::Field("security_group_id", "SecurityGroupId", &VpcInfo::SecurityGroupId, type::Opt(type::String)),
      bindings::Field("association_id", "AssociationId", &VpcInfo::AssociationId, type::Opt(type::String)),
      bindings::Field("vgw_route_table_id", "VgwRouteTableId", &VpcInfo::VgwRouteTableId, type::Opt(type::String)),
      bindings::Field("edge_association_id", "EdgeAssociationId", &VpcInfo::EdgeAssociationId, type::Opt(type::String)),
      bindings::Field("provider", "Provider", &VpcInfo::Provider, type::Opt(type::String)),
      bindings::Field("peering_connection_id", "PeeringConnectionId", &VpcInfo::PeeringConnectionId,
                      type::Opt(type::String)),
      bindings::Field("network_type", "NetworkType", &VpcInfo::NetworkType, type::Opt(type::String)),
      bindings::Field("available_zones", "AvailableZones", &VpcInfo::AvailableZones,
                      type::Opt(type::List(type::Ref<AvailableZoneInfo>))),
      bindings::Field("routetables", "Routetables", &VpcInfo::Routetables,
                      type::Opt(type::Map(type::String, type::Ref<RouteTableInfo>))));
};

// Each accessor serves one record; the nested records have their own besides the one for VpcInfo.
bindings::StructTypePtr SubnetRouteTableInfoBindingType();
bindings::StructTypePtr SubnetBindingType();
bindings::StructTypePtr AvailableZoneInfoBindingType();
bindings::StructTypePtr RouteTableInfoBindingType();
bindings::StructTypePtr VpcInfoBindingType();

}  // namespace qel::services::model

// Counterpart of the descriptor lines in vpc_info.cpp, with the same five records.
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::model::SubnetRouteTableInfo);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::model::Subnet);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::model::AvailableZoneInfo);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::model::RouteTableInfo);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::model::VpcInfo);
