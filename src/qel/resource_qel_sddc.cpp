#include "qel/resource_qel_sddc.hpp"

#include <chrono>
#include <cstdint>
#include <optional>

#include "qel/provider_log.hpp"
#include "qel/quote.hpp"
#include "qel/sddc_request.hpp"
#include "qel/sddc_state.hpp"
#include "qel/sddc_task_waits.hpp"
#include "qel/service_errors.hpp"
#include "services/qel/orgs/sddcs/hyxs_client.hpp"
#include "services/qel/orgs/sddcs_client.hpp"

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

std::expected<services::model::Sddc, services::client::CallError> getSDDC(
    const plix::protocol::client::ConnectorPtr& connector, const std::string& org, const std::string& id) {
  return services::orgs::NewDefaultSddcsClient(connector).Get(org, id);
}

tfplugin::Result resourceSddcCreate(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper) {
  const std::string name = d.GetString("sddc_name");
  auto client = services::orgs::NewDefaultSddcsClient(wrapper.RenewingConnector());
  auto task = client.Create(wrapper.OrgID(), awsSddcConfigOf(d), std::nullopt);
  if (!task) return tfplugin::Fail("Error while creating sddc " + name + ": " + task.error().Text());
  // Without the SDDC's id nothing could be read or deleted later: record no
  // id, and name the task so the SDDC can be found at the service.
  if (task->ResourceId.value_or("").empty()) {
    return tfplugin::Fail("Error while creating sddc " + name + ": the creation task " + task->Id +
                          " does not name the SDDC it creates (it has no resource id)");
  }
  // Set before the wait: an SDDC whose wait fails stays known to the host.
  d.SetId(*task->ResourceId);
  return waitForTask(ctx, sddcCreateWait(wrapper, task->Id, d.Timeout(tfplugin::TimeoutKind::Create),
                                         [&] { return resourceSddcRead(ctx, d, wrapper); }));
}

tfplugin::Result resourceSddcRead(tfplugin::Context&, tfplugin::ResourceData& d, ConnectorWrapper& wrapper) {
  const std::string id = d.Id();
  auto sddc = getSDDC(wrapper.Connector(), wrapper.OrgID(), id);
  if (!sddc) {
    const std::string& error = sddc.error().Text();
    if (error == kErrNotFound) {
      providerLog().Infof("SDDC with ID %s not found", id);
      d.SetId("");
      return tfplugin::Ok();
    }
    return tfplugin::Fail("Error while getting the SDDC with ID " + id + "," + error);
  }
  if (sddc->SddcState == "DELETED") {
    providerLog().Infof("Can't get, SDDC with ID %s is already deleted", sddc->Id);
    d.SetId("");
    return tfplugin::Ok();
  }
  // A record without a state is still an SDDC the service knows: it stays,
  // with an empty `sddc_state`.
  const bool imported = isImportedSddcState(d);
  d.SetId(sddc->Id);
  if (auto r = writeSddcRecord(d, *sddc); !r) return r;
  if (imported) return fillImportedSddcAttributes(d, *sddc);
  return tfplugin::Ok();
}

tfplugin::Result resourceSddcUpdate(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper) {
  const std::string id = d.Id();
  const std::string& org = wrapper.OrgID();
  if (d.HasChange("num_host")) {
    const auto [before, after] = d.GetChange("num_host");
    const std::int64_t oldHosts = before.AsInt();
    const std::int64_t newHosts = after.AsInt();
    const bool remove = newHosts < oldHosts;
    services::model::HyxConfig hosts;
    hosts.NumHosts = remove ? oldHosts - newHosts : newHosts - oldHosts;
    auto task = services::orgs::sddcs::NewDefaultHyxsClient(wrapper.Connector())
                    .Create(org, id, hosts, std::string(remove ? "remove" : "add"));
    if (!task) {
      return tfplugin::Fail("Error while updating number of host for SDDC " + id + ": " + task.error().Text());
    }
    auto wait = sddcHostChangeWait(wrapper, task->Id, d.Timeout(tfplugin::TimeoutKind::Update), [&] {
      // The hosts have changed: the state says so even if a later step of
      // this update fails, so the next plan does not ask for them again.
      if (auto r = d.Set("num_host", newHosts); !r) return r;
      return resourceSddcRead(ctx, d, wrapper);
    });
    if (auto r = waitForTask(ctx, wait); !r) return r;
  }
  if (d.HasChange("sddc_name")) {
    services::model::SddcPatchRequest patch;
    patch.Name = d.GetString("sddc_name");
    auto renamed = services::orgs::NewDefaultSddcsClient(wrapper.Connector()).Patch(org, id, patch);
    if (!renamed) return tfplugin::Fail("Error while updating sddc's name " + renamed.error().Text());
    if (auto r = d.Set("sddc_name", renamed->Name.value_or("")); !r) return r;
  }
  return resourceSddcRead(ctx, d, wrapper);
}

tfplugin::Result resourceSddcDelete(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper) {
  const std::string id = d.Id();
  auto task = services::orgs::NewDefaultSddcsClient(wrapper.Connector())
                  .Delete(wrapper.OrgID(), id, std::nullopt, std::nullopt, std::nullopt);
  if (!task) {
    const std::string& error = task.error().Text();
    if (error == kErrInvalidRequest) {
      providerLog().Infof("Can't Delete : SDDC with ID %s not found or already deleted %v", id, error);
      return tfplugin::Ok();
    }
    return tfplugin::Fail("Error while deleting sddc " + id + ": " + error);
  }
  return waitForTask(ctx, sddcDeleteWait(wrapper, id, task->Id, d.Timeout(tfplugin::TimeoutKind::Delete), [&] {
                       d.SetId("");
                       return tfplugin::Ok();
                     }));
}

}  // namespace qel
