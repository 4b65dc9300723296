#pragma once

// Public IP addresses allocated to an SDDC.

#include "services/grixt-qel-aws-integration/model/list_result_header.hpp"

namespace qel::services::grixt_qel_aws_integration::model {

// Every field is optional: a body with only a display name asks the service
// to allocate an address.
struct PublicIp {
  std::optional<std::string> Ip;
  std::optional<std::string> DisplayName;
  std::optional<std::string> Id;

  static constexpr auto kRecord = bindings::Record<PublicIp>(
      "com.zandor.model.public_ip", bindings::Field("ip", "Ip", &PublicIp::Ip, type::Opt(type::String)),
      bindings::Field("display_name", "DisplayName", &PublicIp::DisplayName, type::Opt(type::String)),
      bindings::Field("id", "Id", &PublicIp::Id, type::Opt(type::String)));
};

struct PublicIpsListResult : ListResultHeader {
  std::vector<PublicIp> Results;

  static constexpr auto kRecord = RecordWithHeader<PublicIpsListResult>(
      "com.zandor.model.public_ips_list_result", kListResultHeaderFields,
      bindings::Field("results", "Results", &PublicIpsListResult::Results, type::Opt(type::List(type::Ref<PublicIp>))));
};

bindings::StructTypePtr PublicIpBindingType();
bindings::StructTypePtr PublicIpsListResultBindingType();

}  // namespace qel::services::grixt_qel_aws_integration::model

PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::grixt_qel_aws_integration::model::PublicIp);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::grixt_qel_aws_integration::model::PublicIpsListResult);
