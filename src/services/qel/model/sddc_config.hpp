/*
 * Defines the request side of the model, where the members not wrapped in std::optional, apart
 * from the lists, are those a caller is expected to fill in. Creation uses AwsSddcConfig, which
 * nests the two account-link records; renaming uses SddcPatchRequest and adding hosts uses
 * HyxConfig. The structs accept whatever they are given and do no validation of their own.
 */
#pragma once

// What a caller sends to create, rename or grow an SDDC.

#include "services/qel/model/host_instance_types.hpp"
#include "services/qel/model/model_types.hpp"

namespace qel::services::model {

// One requested link: an account together with the subnets to use in it. A creation request can
// hold several.
struct AccountLinkSddcConfig {
  std::vector<std::string> CustomerSubnetIds;
  std::optional<std::string> ConnectedAccountId;

  static constexpr auto kRecord = bindings::Record<AccountLinkSddcConfig>(
      "com.zandor.qel.model.account_link_sddc_config",
      bindings::Field("customer_subnet_ids", "CustomerSubnetIds", &AccountLinkSddcConfig::CustomerSubnetIds,
                      type::Opt(type::List(type::String))),
      bindings::Field("connected_account_id", "ConnectedAccountId", &AccountLinkSddcConfig::ConnectedAccountId,
                      type::Opt(type::String)));
};

// Carries a setting for account linking as such, whereas AccountLinkSddcConfig describes the
// individual links.
struct AccountLinkConfig {
  std::optional<bool> DelayAccountLink;

  static constexpr auto kRecord = bindings::Record<AccountLinkConfig>(
      "com.zandor.qel.model.account_link_config",
      bindings::Field("delay_account_link", "DelayAccountLink", &AccountLinkConfig::DelayAccountLink,
                      type::Opt(type::Boolean)));
};

// Region, Name, NumHosts and Provider are the four members described without Opt. The others may
// be left unset, which is different from setting them to zero or false. Region is mandatory here
// but optional in AwsSddcResourceConfig, so copying it back from there needs a presence check.
struct AwsSddcConfig {
  std::string Region;
  std::optional<bool> OneNodeReducedCapacity;
  std::optional<std::string> VpcCidr;
  // Absent means that no type was chosen. A value that is present can still hold a text outside
  // the three listed constants, so ask IsKnown() before branching on it.
  std::optional<HostInstanceTypes> HostInstanceType;
  std::optional<bool> SkipCreatingVxlan;
  std::optional<std::string> VxlanSubnet;
  std::optional<std::string> Size;
  std::optional<std::int64_t> StorageCapacity;
  std::string Name;
  // Member and element type share a name, so the type needs its model:: prefix here and again in
  // the type::Ref below.
  std::vector<model::AccountLinkSddcConfig> AccountLinkSddcConfig;
  // Starts at 0 so that it is never indeterminate. As it is not optional, a request in which it
  // was forgotten looks the same as one that asks for 0 hosts.
  std::int64_t NumHosts = 0;
  std::optional<std::string> SddcType;
  // Singular, unlike the list of links above: one group of settings for the whole request.
  std::optional<model::AccountLinkConfig> AccountLinkConfig;
  std::string Provider;
  std::optional<std::string> SsoDomain;
  std::optional<std::string> SddcTemplateId;
  std::optional<std::string> DeploymentType;

  // The HostInstanceType field goes through type::Enum, which ties it to the HostInstanceTypes
  // class, where the other text members use type::String. NumHosts is described as a plain Integer
  // to match its non-optional member.
  static constexpr auto kRecord = bindings::Record<AwsSddcConfig>(
      "com.zandor.qel.model.aws_sddc_config", bindings::Field("region", "Region", &AwsSddcConfig::Region, type::String),
      bindings::Field("one_node_reduced_capacity", "OneNodeReducedCapacity", &AwsSddcConfig::OneNodeReducedCapacity,
                      type::Opt(type::Boolean)),
      bindings::Field("vpc_cidr", "VpcCidr", &AwsSddcConfig::VpcCidr, type::Opt(type::String)),
      bindings::Field("host_instance_type", "HostInstanceType", &AwsSddcConfig::HostInstanceType,
                      type::Opt(type::Enum<HostInstanceTypes>)),
      bindings::Field("skip_creating_vxlan", "SkipCreatingVxlan", &AwsSddcConfig::SkipCreatingVxlan,
                      type::Opt(type::Boolean)),
      bindings::Field("vxlan_subnet", "VxlanSubnet", &AwsSddcConfig::VxlanSubnet, type::Opt(type::String)),
      bindings::Field("size", "Size", &AwsSddcConfig::Size, type::Opt(type::String)),
      bindings::Field("storage_capacity", "StorageCapacity", &AwsSddcConfig::StorageCapacity, type::Opt(type::Integer)),
      bindings::Field("name", "Name", &AwsSddcConfig::Name, type::String),
      bindings::Field("account_link_sddc_config", "AccountLinkSddcConfig", &AwsSddcConfig::AccountLinkSddcConfig,
                      type::Opt(type::List(type::Ref<model::AccountLinkSddcConfig>))),
      bindings::Field("num_hosts", "NumHosts", &AwsSddcConfig::NumHosts, type::Integer),
      bindings::Field("sddc_type", "SddcType", &AwsSddcConfig::SddcType, type::Opt(type::String)),
      bindings::Field("account_link_config", "AccountLinkConfig", &AwsSddcConfig::AccountLinkConfig,
                      type::Opt(type::Ref<model::AccountLinkConfig>)),
      bindings::Field("provider", "Provider", &AwsSddcConfig::Provider, type::String),
      bindings::Field("sso_domain", "SsoDomain", &AwsSddcConfig::SsoDomain, type::Opt(type::String)),
      bindings::Field("sddc_template_id", "SddcTemplateId", &AwsSddcConfig::SddcTemplateId, type::Opt(type::String)),
      bindings::Field("deployment_type", "DeploymentType", &AwsSddcConfig::DeploymentType, type::Opt(type::String)));
};

// Holds the name alone, so no other property of an SDDC can be changed through this record.
// nullopt means that no new name was given.
struct SddcPatchRequest {
  std::optional<std::string> Name;

  static constexpr auto kRecord = bindings::Record<SddcPatchRequest>(
      "com.zandor.qel.model.sddc_patch_request",
      bindings::Field("name", "Name", &SddcPatchRequest::Name, type::Opt(type::String)));
};

// NumHosts is the only mandatory part. The cluster and availability zone can be left unset, in
// which case the request itself names neither.
struct HyxConfig {
  std::optional<std::string> AvailabilityZone;
  // A separate list of strings; the struct does not compare its length with NumHosts.
  std::vector<std::string> Hyxs;
  std::optional<std::string> ClusterId;
  // Initialized for the same reason as in AwsSddcConfig, and likewise unable to show whether a
  // caller set it.
  std::int64_t NumHosts = 0;

  static constexpr auto kRecord = bindings::Record<HyxConfig>(
      "com.zandor.qel.model.hyx_config",
      bindings::Field("availability_zone", "AvailabilityZone", &HyxConfig::AvailabilityZone, type::Opt(type::String)),
      bindings::Field("hyxs", "Hyxs", &HyxConfig::Hyxs, type::Opt(type::List(type::String))),
      bindings::Field("cluster_id", "ClusterId", &HyxConfig::ClusterId, type::Opt(type::String)),
      bindings::Field("num_hosts", "NumHosts", &HyxConfig::NumHosts, type::Integer));
};

// Gives access to each request record's struct type, nested ones included.
bindings::StructTypePtr AccountLinkSddcConfigBindingType();
bindings::StructTypePtr AccountLinkConfigBindingType();
bindings::StructTypePtr AwsSddcConfigBindingType();
bindings::StructTypePtr SddcPatchRequestBindingType();
bindings::StructTypePtr HyxConfigBindingType();

}  // namespace qel::services::model

// The .cpp file repeats these five records in the same order.
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::model::AccountLinkSddcConfig);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::model::AccountLinkConfig);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::model::AwsSddcConfig);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::model::SddcPatchRequest);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::model::HyxConfig);
