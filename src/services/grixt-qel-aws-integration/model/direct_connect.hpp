/*
 * Describes Direct Connect data as plain structs, each paired with a constexpr table that ties a
 * wire name and a native name to a member pointer and a wire type. Values live in the struct,
 * while kRecord holds no per-object state and only describes the layout. Element records come
 * before the records that list them, because a list names its element type through type::Ref. The
 * list result for interfaces also inherits the shared header and passes that header's field table
 * along with its own field. Accessors and macro lines at the end expose each record's struct type
 * and pair with the source file.
 */
#pragma once

// AWS Direct Connect: virtual interfaces, BGP settings and routes.

#include "services/grixt-qel-aws-integration/model/list_result_header.hpp"

namespace qel::services::grixt_qel_aws_integration::model {

struct VirtualInterface {
  std::string DirectConnectId;
  std::string State;
  // An AS number held as text: compared as strings, "9" sorts after "10", so convert before any
  // numeric comparison. Mtu below is a real integer.
  std::optional<std::string> RemoteAsn;
  std::string Name;
  std::optional<std::string> LocalIp;
  std::optional<std::string> RemoteIp;
  std::string Id;
  std::string BgpStatus;
  std::optional<std::int64_t> Mtu;

  // The table has to follow the members, since a static member's initializer can only name members
  // already declared. Optionality is stated twice and must agree: a std::optional member goes with
  // type::Opt, a bare std::string with plain type::String.
  static constexpr auto kRecord = bindings::Record<VirtualInterface>(
      "com.zandor.model.virtual_interface",
      bindings::Field("direct_connect_id", "DirectConnectId", &VirtualInterface::DirectConnectId, type::String),
      bindings::Field("state", "State", &VirtualInterface::State, type::String),
      bindings::Field("remote_asn", "RemoteAsn", &VirtualInterface::RemoteAsn, type::Opt(type::String)),
      bindings::Field("name", "Name", &VirtualInterface::Name, type::String),
      bindings::Field("local_ip", "LocalIp", &VirtualInterface::LocalIp, type::Opt(type::String)),
      bindings::Field("remote_ip", "RemoteIp", &VirtualInterface::RemoteIp, type::Opt(type::String)),
      bindings::Field("id", "Id", &VirtualInterface::Id, type::String),
      bindings::Field("bgp_status", "BgpStatus", &VirtualInterface::BgpStatus, type::String),
      bindings::Field("mtu", "Mtu", &VirtualInterface::Mtu, type::Opt(type::Integer)));
};

// Being an aggregate with a base, it takes the header first in brace initialization:
// VifsListResult{{}, {vif}} leaves the header empty and stores one interface.
struct VifsListResult : ListResultHeader {
  std::vector<VirtualInterface> Results;

  // Results is optional on the wire but is a plain vector here, so the struct has no separate
  // state for "absent" as opposed to "empty".
  static constexpr auto kRecord =
      RecordWithHeader<VifsListResult>("com.zandor.model.vifs_list_result", kListResultHeaderFields,
                                       bindings::Field("results", "Results", &VifsListResult::Results,
                                                       type::Opt(type::List(type::Ref<VirtualInterface>))));
};

// With no required field, a default-constructed object already satisfies the record. An unset Mtu
// is nullopt, which differs from a stored 0.
struct DirectConnectBgpInfo {
  std::optional<std::string> LocalAsNum;
  std::optional<std::string> RoutePreference;
  std::optional<std::int64_t> Mtu;

  static constexpr auto kRecord = bindings::Record<DirectConnectBgpInfo>(
      "com.zandor.model.direct_connect_bgp_info",
      bindings::Field("local_as_num", "LocalAsNum", &DirectConnectBgpInfo::LocalAsNum, type::Opt(type::String)),
      bindings::Field("route_preference", "RoutePreference", &DirectConnectBgpInfo::RoutePreference,
                      type::Opt(type::String)),
      bindings::Field("mtu", "Mtu", &DirectConnectBgpInfo::Mtu, type::Opt(type::Integer)));
};

struct AdvertisedRoute {
  std::string Ipv4Cidr;
  std::string AdvertisementState;

  static constexpr auto kRecord = bindings::Record<AdvertisedRoute>(
      "com.zandor.model.advertised_route",
      bindings::Field("ipv4_cidr", "Ipv4Cidr", &AdvertisedRoute::Ipv4Cidr, type::String),
      bindings::Field("advertisement_state", "AdvertisementState", &AdvertisedRoute::AdvertisementState, type::String));
};

// The failure count stands beside the list and is not computed from it; nullopt means no count was
// given, whereas 0 is a count of none.
struct BGPAdvertisedRoutes {
  std::optional<std::int64_t> FailedAdvertisedRoutes;
  std::vector<AdvertisedRoute> AdvertisedRoutes;

  // The record name keeps a capital BGP while the field names are lower case. These are string
  // literals, so the compiler will not notice a change of case.
  static constexpr auto kRecord = bindings::Record<BGPAdvertisedRoutes>(
      "com.zandor.model.BGP_advertised_routes",
      bindings::Field("failed_advertised_routes", "FailedAdvertisedRoutes",
                      &BGPAdvertisedRoutes::FailedAdvertisedRoutes, type::Opt(type::Integer)),
      bindings::Field("advertised_routes", "AdvertisedRoutes", &BGPAdvertisedRoutes::AdvertisedRoutes,
                      type::Opt(type::List(type::Ref<AdvertisedRoute>))));
};

struct BGPLearnedRoutes {
  // A list despite its singular name: the same wire name, ipv4_cidr, is a single string in
  // AdvertisedRoute.
  std::vector<std::string> Ipv4Cidr;

  static constexpr auto kRecord = bindings::Record<BGPLearnedRoutes>(
      "com.zandor.model.BGP_learned_routes",
      bindings::Field("ipv4_cidr", "Ipv4Cidr", &BGPLearnedRoutes::Ipv4Cidr, type::Opt(type::List(type::String))));
};

bindings::StructTypePtr VirtualInterfaceBindingType();
bindings::StructTypePtr VifsListResultBindingType();
bindings::StructTypePtr DirectConnectBgpInfoBindingType();
bindings::StructTypePtr AdvertisedRouteBindingType();
bindings::StructTypePtr BGPAdvertisedRoutesBindingType();
bindings::StructTypePtr BGPLearnedRoutesBindingType();

}  // namespace qel::services::grixt_qel_aws_integration::model

// Keep this list in step with the PLIX_RECORD_DESCRIPTORS lines in the source file, one for one.
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::grixt_qel_aws_integration::model::VirtualInterface);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::grixt_qel_aws_integration::model::VifsListResult);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::grixt_qel_aws_integration::model::DirectConnectBgpInfo);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::grixt_qel_aws_integration::model::AdvertisedRoute);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::grixt_qel_aws_integration::model::BGPAdvertisedRoutes);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::grixt_qel_aws_integration::model::BGPLearnedRoutes);
