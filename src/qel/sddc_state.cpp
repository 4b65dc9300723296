#include "qel/sddc_state.hpp"

#include "qel/resource_qel_sddc.hpp"
#include "qel/sddc_keys.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qel {
namespace {

namespace model = services::model;
using tfplugin::Value;

// The number of hosts the record lists: the SDDC's host list, or the hosts
// of its clusters when the record has no host list.
std::optional<std::int64_t> hostCount(const model::AwsSddcResourceConfig& rc) {
  std::size_t n = rc.HyxHosts.size();
  if (n == 0) {
    for (const auto& cluster : rc.Clusters) n += cluster.HyxHostList.size();
  }
  if (n == 0) return std::nullopt;
  return static_cast<std::int64_t>(n);
}

// The service names host instance types either as the request does
// ("I3_METAL") or in the cloud's own form ("i3.metal"); both read as the
// request's form. Only the types the schema accepts are taken.
std::optional<std::string> hostInstanceType(const model::AwsSddcResourceConfig& rc) {
  std::string reported;
  for (const auto& cluster : rc.Clusters) {
    if (cluster.HyxHostInfo && cluster.HyxHostInfo->InstanceType) reported = *cluster.HyxHostInfo->InstanceType;
    if (!reported.empty()) break;
  }
  if (reported.empty() && !rc.HyxHosts.empty()) reported = rc.HyxHosts.front().InstanceType.value_or("");
  std::string type;
  for (char c : reported)
    type.push_back(c == '.' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  if (type == "I3_METAL" || type == "R5_METAL") return type;
  return std::nullopt;
}

// The `storage_capacity` label whose number is the storage each host of the
// SDDC's first cluster reports, when it is exactly one of the numbers the
// labels send; none otherwise (hosts of a fixed size, such as "I3_METAL").
std::optional<std::string> storageCapacityLabel(const model::AwsSddcResourceConfig& rc) {
  if (rc.Clusters.empty()) return std::nullopt;
  const auto& cluster = rc.Clusters.front();
  const auto hosts = static_cast<std::int64_t>(cluster.HyxHostList.size());
  if (hosts == 0 || !cluster.ClusterCapacity || !cluster.ClusterCapacity->StorageCapacityGib) return std::nullopt;
  const std::int64_t total = *cluster.ClusterCapacity->StorageCapacityGib;
  if (total % hosts != 0) return std::nullopt;
  for (const auto& [label, number] : storageCapacityTable()) {
    if (number == total / hosts) return label;
  }
  return std::nullopt;
}

Value accountLinks(const std::vector<model::SddcLinkConfig>& links) {
  tfplugin::ValueList blocks;
  for (const auto& link : links) {
    blocks.push_back(Value::Object({
        {sddc_keys::kCustomerSubnetIds, link.CustomerSubnetIds.empty() ? Value() : Value(link.CustomerSubnetIds)},
        {sddc_keys::kConnectedAccountId, link.ConnectedAccountId ? Value(*link.ConnectedAccountId) : Value()},
    }));
  }
  return Value::List(std::move(blocks));
}

// True where the state holds a value; blocks, never null to the host, count
// as unset when there are none.
bool hasValue(const tfplugin::ResourceData& d, const std::string& key) {
  const auto value = d.GetOk(key);
  return value && !(value->kind() == Value::Kind::List && value->AsList().empty());
}

// Writes `value` where the state has none; empty texts and absent values
// write nothing.
tfplugin::Result fillUnset(tfplugin::ResourceData& d, const std::string& key, const std::optional<Value>& value) {
  if (!value || value->IsNull() || hasValue(d, key)) return tfplugin::Ok();
  if (value->kind() == Value::Kind::String && value->AsString().empty()) return tfplugin::Ok();
  return d.Set(key, *value);
}

std::optional<Value> text(const std::optional<std::string>& s) {
  if (!s) return std::nullopt;
  return Value(*s);
}

}  // namespace

tfplugin::Result writeSddcRecord(tfplugin::ResourceData& d, const model::Sddc& sddc) {
  if (auto r = d.SetAll(
          {{sddc_keys::kSddcType, sddc.SddcType.value_or("")}, {sddc_keys::kSddcState, sddc.SddcState.value_or("")}});
      !r) {
    return r;
  }
  if (!sddc.ResourceConfig) return tfplugin::Ok();
  const auto& rc = *sddc.ResourceConfig;
  return d.SetAll({
      {sddc_keys::kHqzUrl, rc.HqzUrl.value_or("")},
      {sddc_keys::kCloudUsername, rc.CloudUsername.value_or("")},
      {sddc_keys::kCloudPassword, rc.CloudPassword.value_or("")},
      {sddc_keys::kGrixtReverseProxyUrl, rc.GrixApiPublicEndpointUrl.value_or("")},
  });
}

std::optional<std::int64_t> sddcHostCount(const model::Sddc& sddc) {
  if (sddc.SddcState.value_or("") == kSddcDeploying) return 0;
  if (!sddc.ResourceConfig) return std::nullopt;
  return hostCount(*sddc.ResourceConfig);
}

tfplugin::Result writeSddcHostCount(tfplugin::ResourceData& d, const model::Sddc& sddc) {
  const auto hosts = sddcHostCount(sddc);
  if (!hosts) return tfplugin::Ok();
  return d.Set(sddc_keys::kNumHost, *hosts);
}

bool isImportedSddcState(const tfplugin::ResourceData& d) { return !d.GetOk(sddc_keys::kSddcName).has_value(); }

tfplugin::Result fillImportedSddcAttributes(tfplugin::ResourceData& d, const model::Sddc& sddc) {
  std::vector<std::pair<std::string, std::optional<Value>>> fills = {
      {sddc_keys::kSddcName, text(sddc.Name)},
      {sddc_keys::kProviderType, text(sddc.Provider)},
  };
  if (sddc.ResourceConfig) {
    const auto& rc = *sddc.ResourceConfig;
    std::optional<Value> hosts;
    if (auto n = hostCount(rc)) hosts = Value(*n);
    std::optional<Value> skipVxlan;
    if (rc.SkipCreatingVxlan) skipVxlan = Value(*rc.SkipCreatingVxlan);
    std::optional<Value> links;
    if (!rc.AccountLinkSddcConfig.empty()) links = accountLinks(rc.AccountLinkSddcConfig);
    fills.insert(fills.end(), {
                                  {sddc_keys::kNumHost, hosts},
                                  {sddc_keys::kRegion, text(rc.Region)},
                                  {sddc_keys::kProviderType, text(rc.Provider)},
                                  {sddc_keys::kDeploymentType, text(rc.DeploymentType)},
                                  {sddc_keys::kSsoDomain, text(rc.SsoDomain)},
                                  {sddc_keys::kVxlanSubnet, text(rc.VxlanSubnet)},
                                  {sddc_keys::kSkipCreatingVxlan, skipVxlan},
                                  {sddc_keys::kVpcCidr, rc.VpcInfo ? text(rc.VpcInfo->VpcCidr) : std::nullopt},
                                  {sddc_keys::kHostInstanceType, text(hostInstanceType(rc))},
                                  {sddc_keys::kStorageCapacity, text(storageCapacityLabel(rc))},
                                  {sddc_keys::kAccountLinkSddcConfig, links},
                              });
  }
  for (const auto& [key, value] : fills) {
    if (auto r = fillUnset(d, key, value); !r) return r;
  }
  return tfplugin::Ok();
}

}  // namespace qel
