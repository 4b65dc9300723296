/*
 * Holds two independent records: a flat description of an SDDC's network settings and a pair of
 * account identifiers. Neither refers to the other, and neither is a list result, so the basic
 * record vocabulary is the only include. The configuration mixes required and optional fields, and
 * the choice is made field by field in its table.
 */
#pragma once

// The network configuration of an SDDC as its user sees it, and the AWS
// accounts behind it.

#include "services/record_vocabulary.hpp"

namespace qel::services::grixt_qel_aws_integration::model {

// Four of the fifteen fields are optional: VpnInternetIps, MgwSnatIp, VpnDxIps and CgwSnatIp. The
// other eleven are required, and the strings among them default to empty.
struct SddcUserConfiguration {
  std::vector<std::string> VpnInternetIps;
  std::optional<std::string> MgwSnatIp;
  std::string ComputeGateway;
  std::string AllVpnInterfaceLabel;
  std::vector<std::string> VpnDxIps;
  std::string AllUplinkInterfaceLabel;
  std::string DxInterfaceLabel;
  // Holds several values despite the singular name, as does MgmtSubnet; both are required lists,
  // unlike the two VPN address lists.
  std::vector<std::string> SddcInfraSubnet;
  std::string ManagementGateway;
  std::string LinkedVpcInterfaceLabel;
  std::string PublicInterfaceLabel;
  std::optional<std::string> CgwSnatIp;
  std::string ProviderName;
  std::vector<std::string> MgmtSubnet;
  // Distinct from ManagementGateway above; the names are close and both are strings, so a mix-up
  // would compile.
  std::string ManagementGatewayLabel;

  using R = SddcUserConfiguration;
  // Entries follow the order of the members, which makes a missing one easy to spot. The vectors
  // do not reveal which lists are optional: vpn_dx_ips has type::Opt and mgmt_subnet does not,
  // though both members are std::vector<std::string>.
  static constexpr auto kRecord = bindings::Record<R>(
      "com.zandor.model.sddc_user_configuration",
      bindings::Field("vpn_internet_ips", "VpnInternetIps", &R::VpnInternetIps, type::Opt(type::List(type::String))),
      bindings::Field("mgw_snat_ip", "MgwSnatIp", &R::MgwSnatIp, type::Opt(type::String)),
      bindings::Field("compute_gateway", "ComputeGateway", &R::ComputeGateway, type::String),
      bindings::Field("all_vpn_interface_label", "AllVpnInterfaceLabel", &R::AllVpnInterfaceLabel, type::String),
      bindings::Field("vpn_dx_ips", "VpnDxIps", &R::VpnDxIps, type::Opt(type::List(type::String))),
      bindings::Field("all_uplink_interface_label", "AllUplinkInterfaceLabel", &R::AllUplinkInterfaceLabel,
                      type::String),
      bindings::Field("dx_interface_label", "DxInterfaceLabel", &R::DxInterfaceLabel, type::String),
      bindings::Field("sddc_infra_subnet", "SddcInfraSubnet", &R::SddcInfraSubnet, type::List(type::String)),
      bindings::Field("management_gateway", "ManagementGateway", &R::ManagementGateway, type::String),
      bindings::Field("linked_vpc_interface_label", "LinkedVpcInterfaceLabel", &R::LinkedVpcInterfaceLabel,
                      type::String),
      bindings::Field("public_interface_label", "PublicInterfaceLabel", &R::PublicInterfaceLabel, type::String),
      bindings::Field("cgw_snat_ip", "CgwSnatIp", &R::CgwSnatIp, type::Opt(type::String)),
      bindings::Field("provider_name", "ProviderName", &R::ProviderName, type::String),
      bindings::Field("mgmt_subnet", "MgmtSubnet", &R::MgmtSubnet, type::List(type::String)),
      bindings::Field("management_gateway_label", "ManagementGatewayLabel", &R::ManagementGatewayLabel, type::String));
};

struct QELAccounts {
  // Can be unset, whereas ShadowAccount is required; check it before dereferencing.
  std::optional<std::string> LinkedVpcAccount;
  std::string ShadowAccount;

  // QEL_accounts is upper case in its first part, unlike sddc_user_configuration, and has to be
  // matched exactly wherever the name is compared as a string.
  static constexpr auto kRecord = bindings::Record<QELAccounts>(
      "com.zandor.model.QEL_accounts",
      bindings::Field("linked_vpc_account", "LinkedVpcAccount", &QELAccounts::LinkedVpcAccount,
                      type::Opt(type::String)),
      bindings::Field("shadow_account", "ShadowAccount", &QELAccounts::ShadowAccount, type::String));
};

bindings::StructTypePtr SddcUserConfigurationBindingType();
bindings::StructTypePtr QELAccountsBindingType();

}  // namespace qel::services::grixt_qel_aws_integration::model

// A record added to this header needs a line here, an accessor declaration above, and the matching
// definition and macro line in the source file.
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::grixt_qel_aws_integration::model::SddcUserConfiguration);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::grixt_qel_aws_integration::model::QELAccounts);
