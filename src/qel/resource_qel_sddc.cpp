#include "qel/resource_qel_sddc.hpp"

#include <chrono>

#include "qel/not_available.hpp"
#include "qel/quote.hpp"

namespace qel {
namespace {

using namespace std::chrono_literals;
namespace v = tfplugin::validation;

constexpr const char* kI3Metal = "I3_METAL";
constexpr const char* kR5Metal = "R5_METAL";

tfplugin::SchemaMap accountLinkSddcConfigSchema() {
  return {
      {"customer_subnet_ids", tfplugin::ListOf(tfplugin::Schema::Type::String).Optional()},
      {"connected_account_id", tfplugin::String().Optional()},
  };
}

tfplugin::SchemaMap sddcSchema() {
  return {
      {"sddc_name", tfplugin::String().Required().Validate(v::StringIsNotEmpty())},
      {"num_host", tfplugin::Int().Required().Validate(v::IntAtLeast(1))},
      {"region", tfplugin::String().Required().ForceNew().Validate(v::StringIsNotEmpty())},
      {"storage_capacity", tfplugin::String().Optional().ForceNew().Validate(
                               v::StringInSlice({"15TB", "20TB", "25TB", "30TB", "35TB"}, false))},
      {"host_instance_type",
       tfplugin::String().Optional().ForceNew().Validate(v::StringInSlice({kI3Metal, kR5Metal}, false))},
      {"provider_type",
       tfplugin::String().Optional().ForceNew().Default("AWS").Validate(v::StringInSlice({"AWS", "NULLSKY"}, false))},
      {"deployment_type", tfplugin::String().Optional().ForceNew().Default("SingleAZ").Validate(
                              v::StringInSlice({"SingleAZ", "MultiAZ"}, false))},
      {"sso_domain", tfplugin::String().Optional().ForceNew().Default("qel.local")},
      {"vpc_cidr", tfplugin::String().Optional().ForceNew()},
      {"vxlan_subnet", tfplugin::String().Optional().ForceNew()},
      {"sddc_type", tfplugin::String().Optional().ForceNew()},
      {"sddc_template_id", tfplugin::String().Optional().ForceNew()},
      {"delay_account_link", tfplugin::Bool().Optional().ForceNew().Default(false)},
      {"skip_creating_vxlan", tfplugin::Bool().Optional().ForceNew().Default(true)},
      {"account_link_sddc_config", tfplugin::ListOfBlocks(accountLinkSddcConfigSchema()).Optional().ForceNew()},
      {"cluster_id", tfplugin::String().Computed()},
      {"sddc_state", tfplugin::String().Computed()},
      {"hqz_url", tfplugin::String().Computed()},
      {"cloud_username", tfplugin::String().Computed()},
      {"cloud_password", tfplugin::String().Computed().Sensitive()},
      {"grixt_reverse_proxy_url", tfplugin::String().Computed()},
  };
}

}  // namespace

const std::map<std::string, int64_t>& storageCapacityTable() {
  static const std::map<std::string, int64_t> table{
      {"15TB", 15003}, {"20TB", 20004}, {"25TB", 25005}, {"30TB", 30006}, {"35TB", 35007},
  };
  return table;
}

tfplugin::Resource resourceSddc() {
  tfplugin::Resource r;
  r.schema = sddcSchema();
  r.create = withConnectorWrapper(resourceSddcCreate);
  r.read = withConnectorWrapper(resourceSddcRead);
  r.update = withConnectorWrapper(resourceSddcUpdate);
  r.del = withConnectorWrapper(resourceSddcDelete);
  r.import_passthrough = true;
  r.customize_diff = resourceSddcCustomizeDiff;
  r.timeouts = tfplugin::ResourceTimeouts{};
  r.timeouts->create = 300min;
  r.timeouts->update = 300min;
  r.timeouts->del = 180min;
  return r;
}

tfplugin::Result resourceSddcCustomizeDiff(tfplugin::Context&, const tfplugin::ResourceDiff& diff, const std::any&) {
  const std::string instance_type = diff.Get("host_instance_type").AsString();
  const bool has_capacity = !diff.Get("storage_capacity").AsString().empty();
  if (instance_type == kI3Metal && has_capacity) {
    return tfplugin::Fail("storage_capacity is not supported for host_instance_type " + quoteValue(instance_type));
  }
  if (instance_type == kR5Metal && !has_capacity) {
    return tfplugin::Fail("storage_capacity is required for host_instance_type " + quoteValue(instance_type));
  }
  return tfplugin::Ok();
}

tfplugin::Result resourceSddcCreate(tfplugin::Context&, tfplugin::ResourceData&, ConnectorWrapper&) {
  return notAvailableYet(kSddcResourceName, "create");
}

tfplugin::Result resourceSddcRead(tfplugin::Context&, tfplugin::ResourceData&, ConnectorWrapper&) {
  return notAvailableYet(kSddcResourceName, "read");
}

tfplugin::Result resourceSddcUpdate(tfplugin::Context&, tfplugin::ResourceData&, ConnectorWrapper&) {
  return notAvailableYet(kSddcResourceName, "update");
}

tfplugin::Result resourceSddcDelete(tfplugin::Context&, tfplugin::ResourceData&, ConnectorWrapper&) {
  return notAvailableYet(kSddcResourceName, "delete");
}

}  // namespace qel
