/*
 * Turns the attributes of a `qel_sddc` into the service's creation request. awsSddcConfigOf reads
 * the attributes one by one and passes two of them through helpers: the storage label becomes a
 * number by table look-up, and the account link blocks become records. Nothing is sent or
 * validated here, and no error is reported.
 */
#include "qel/sddc_request.hpp"

#include "qel/resource_qel_sddc.hpp"
#include "qel/sddc_keys.hpp"

namespace qel {
namespace {

namespace model = services::model;

// Cuts blanks from both ends and keeps inner ones: for " a b " first is 1 and last is 3, so three
// characters from index 1 give "a b".
std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\n\r\f\v");
  // Without this return, an all-blank text would reach substr with npos as its start, which
  // throws.
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\n\r\f\v");
  return s.substr(first, last - first + 1);
}

}  // namespace

std::vector<model::AccountLinkSddcConfig> expandAccountLinkSddcConfig(const tfplugin::ValueList& blocks) {
  std::vector<model::AccountLinkSddcConfig> configs;
  configs.reserve(blocks.size());
  for (const auto& block : blocks) {
    model::AccountLinkSddcConfig config;
    config.CustomerSubnetIds = block.Get(sddc_keys::kCustomerSubnetIds).AsStringList();
    config.ConnectedAccountId = block.Get(sddc_keys::kConnectedAccountId).AsString();
    configs.push_back(std::move(config));
  }
  return configs;
}

// Since blank and unknown labels both give 0, a caller can't tell them apart from the result.
std::int64_t storageCapacityNumber(const std::string& label) {
  if (trimmed(label).empty()) return 0;
  const auto& table = storageCapacityTable();
  // The label as written: one with blanks around it is not in the table.
  const auto it = table.find(label);
  return it == table.end() ? 0 : it->second;
}

model::AwsSddcConfig awsSddcConfigOf(const tfplugin::ResourceData& d) {
  model::AwsSddcConfig c;
  c.Name = d.GetString(sddc_keys::kSddcName);
  c.NumHosts = d.GetInt(sddc_keys::kNumHost);
  c.Region = d.GetString(sddc_keys::kRegion);
  c.Provider = d.GetString(sddc_keys::kProviderType);
  c.StorageCapacity = storageCapacityNumber(d.GetString(sddc_keys::kStorageCapacity));
  c.VpcCidr = d.GetString(sddc_keys::kVpcCidr);
  c.VxlanSubnet = d.GetString(sddc_keys::kVxlanSubnet);
  c.SkipCreatingVxlan = d.GetBool(sddc_keys::kSkipCreatingVxlan);
  c.SsoDomain = d.GetString(sddc_keys::kSsoDomain);
  c.SddcTemplateId = d.GetString(sddc_keys::kSddcTemplateId);
  c.DeploymentType = d.GetString(sddc_keys::kDeploymentType);
  c.HostInstanceType = model::HostInstanceTypes(d.GetString(sddc_keys::kHostInstanceType));
  // The field is assigned only for a non-empty type, so an empty one leaves it at its default.
  if (std::string type = d.GetString(sddc_keys::kSddcType); !type.empty()) c.SddcType = std::move(type);
  // The delay choice travels in a record of its own, apart from the account link blocks set next.
  c.AccountLinkConfig = model::AccountLinkConfig{.DelayAccountLink = d.GetBool(sddc_keys::kDelayAccountLink)};
  c.AccountLinkSddcConfig = expandAccountLinkSddcConfig(d.Get(sddc_keys::kAccountLinkSddcConfig).AsList());
  return c;
}

}  // namespace qel
