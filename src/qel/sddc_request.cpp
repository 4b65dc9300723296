#include "qel/sddc_request.hpp"

#include "qel/resource_qel_sddc.hpp"

namespace qel {
namespace {

namespace model = services::model;

std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\n\r\f\v");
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
    config.CustomerSubnetIds = block.Get("customer_subnet_ids").AsStringList();
    config.ConnectedAccountId = block.Get("connected_account_id").AsString();
    configs.push_back(std::move(config));
  }
  return configs;
}

std::int64_t storageCapacityNumber(const std::string& label) {
  if (trimmed(label).empty()) return 0;
  const auto& table = storageCapacityTable();
  // The label as written: one with blanks around it is not in the table.
  const auto it = table.find(label);
  return it == table.end() ? 0 : it->second;
}

model::AwsSddcConfig awsSddcConfigOf(const tfplugin::ResourceData& d) {
  model::AwsSddcConfig c;
  c.Name = d.GetString("sddc_name");
  c.NumHosts = d.GetInt("num_host");
  c.Region = d.GetString("region");
  c.Provider = d.GetString("provider_type");
  c.StorageCapacity = storageCapacityNumber(d.GetString("storage_capacity"));
  c.VpcCidr = d.GetString("vpc_cidr");
  c.VxlanSubnet = d.GetString("vxlan_subnet");
  c.SkipCreatingVxlan = d.GetBool("skip_creating_vxlan");
  c.SsoDomain = d.GetString("sso_domain");
  c.SddcTemplateId = d.GetString("sddc_template_id");
  c.DeploymentType = d.GetString("deployment_type");
  c.HostInstanceType = model::HostInstanceTypes(d.GetString("host_instance_type"));
  if (std::string type = d.GetString("sddc_type"); !type.empty()) c.SddcType = std::move(type);
  c.AccountLinkConfig = model::AccountLinkConfig{.DelayAccountLink = d.GetBool("delay_account_link")};
  c.AccountLinkSddcConfig = expandAccountLinkSddcConfig(d.Get("account_link_sddc_config").AsList());
  return c;
}

}  // namespace qel
