// The attribute names of `qel_sddc`, named once: the schema, the request
// builder, what a read writes and the host change all use these.
#pragma once

namespace qel::sddc_keys {

// isImportedSddcState tests this key: a state with no value here counts as imported.
inline constexpr const char* kSddcName = "sddc_name";
// Holds the total number of hosts, while a host change sends only the difference: going from 3 to
// 5 sends an "add" of 2.
inline constexpr const char* kNumHost = "num_host";
inline constexpr const char* kRegion = "region";
// Holds a label, not a number; storageCapacityNumber turns it into the number that the request
// carries.
inline constexpr const char* kStorageCapacity = "storage_capacity";
inline constexpr const char* kHostInstanceType = "host_instance_type";
// An import tries the record's own provider first and the one in its resource configuration only
// if this is still unset.
inline constexpr const char* kProviderType = "provider_type";
inline constexpr const char* kDeploymentType = "deployment_type";
inline constexpr const char* kSsoDomain = "sso_domain";
inline constexpr const char* kVpcCidr = "vpc_cidr";
inline constexpr const char* kVxlanSubnet = "vxlan_subnet";
inline constexpr const char* kSddcType = "sddc_type";
inline constexpr const char* kSddcTemplateId = "sddc_template_id";
inline constexpr const char* kDelayAccountLink = "delay_account_link";
inline constexpr const char* kSkipCreatingVxlan = "skip_creating_vxlan";
inline constexpr const char* kAccountLinkSddcConfig = "account_link_sddc_config";
inline constexpr const char* kClusterId = "cluster_id";
inline constexpr const char* kSddcState = "sddc_state";
inline constexpr const char* kHqzUrl = "hqz_url";
inline constexpr const char* kCloudUsername = "cloud_username";
inline constexpr const char* kCloudPassword = "cloud_password";
// Filled from the record's GrixApiPublicEndpointUrl, whose name differs from the attribute's.
inline constexpr const char* kGrixtReverseProxyUrl = "grixt_reverse_proxy_url";

// Of an `account_link_sddc_config` block.
inline constexpr const char* kCustomerSubnetIds = "customer_subnet_ids";
// Looked up inside a block, not at the top level of the resource.
inline constexpr const char* kConnectedAccountId = "connected_account_id";

}  // namespace qel::sddc_keys
