#include "qel/unanswered_call.hpp"
#include "qel/resource_qel_site_recovery.hpp"

#include <chrono>
#include <string>

#include "qel/draas_task_waits.hpp"
#include "qel/provider_log.hpp"
#include "qel/service_errors.hpp"
#include "qel/site_recovery_node_map.hpp"
#include "qel/steady_clock.hpp"
#include "qel/wabe_node_match.hpp"
#include "services/qel/draas/site_recovery_client.hpp"

namespace qel {
namespace {

using namespace std::chrono_literals;
namespace v = tfplugin::validation;
using services::draas::NewDefaultSiteRecoveryClient;
using services::draas::model::ActivateSiteRecoveryConfig;

constexpr const char* kSuffixKey = "wabe_extension_key_suffix";

tfplugin::SchemaMap siteRecoverySchema() {
  return {
      {"sddc_id", tfplugin::String().Required().ForceNew().Description(kSddcIdDescription)},
      // Only the length is checked; the character set is left to the service.
      {kSuffixKey, tfplugin::String()
                       .Optional()
                       .Validate(v::StringLenBetween(0, 13))
                       .Description(kWabeExtensionKeySuffixDescription)},
      {"site_recovery_state",
       tfplugin::String().Computed().Description("Site recovery state. Possible values are: ACTIVATED, ACTIVATING, "
                                                 "CANCELED, DEACTIVATED, DEACTIVATING, DELETED, FAILED")},
      {"user_id", tfplugin::String().Computed().Description("User id that last updated this record.")},
      {"user_name", tfplugin::String().Computed().Description("User name that last updated this record.")},
      {"wabe_node",
       tfplugin::MapOf(tfplugin::Schema::Type::String)
           .Computed()
           .Description("The recovery-manager node: keys id, ip_address, host_name, state, type, vm_moref_id; "
                        "empty when no node matches the suffix.")},
      {"jpq_node",
       tfplugin::MapOf(tfplugin::Schema::Type::String)
           .Computed()
           .Description("The replication node: keys id, ip_address, hostname, state, type, vm_moref_id, each "
                        "always present (empty when the service leaves it out).")},
  };
}

tfplugin::Result siteRecoveryCreate(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper,
                                    const tfplugin::RetryClock& clock) {
  const std::string suffix = d.GetString(kSuffixKey);
  const std::string sddcId = d.GetString("sddc_id");
  // The suffix is always sent, empty or not.
  const UnansweredCallWatch watch;
  auto task = NewDefaultSiteRecoveryClient(wrapper.Connector())
                  .Post(wrapper.OrgID(), sddcId, ActivateSiteRecoveryConfig{.WabeExtensionKeySuffix = suffix});
  if (!task && watch.SentWithoutReply()) {
    return tfplugin::Fail("Error while activating site recovery for sddc " + sddcId + ": " +
                          mayHaveCreated("the site recovery of SDDC " + sddcId));
  }
  if (!task)
    return tfplugin::Fail("Error while activating site recovery for sddc " + sddcId + ": " + task.error().Text());
  // Without the resource id there is nothing to record: an empty id would
  // tell the host that nothing was made.
  if (task->ResourceId.value_or("").empty()) {
    return tfplugin::Fail("Error while activating site recovery for sddc " + sddcId + ": the activation task " +
                          task->Id + " names no resource");
  }
  d.SetId(*task->ResourceId);
  return waitForActivation(ctx, wrapper,
                           DraasTaskWait{.operation = std::string(kSiteRecoveryResourceName) + " create",
                                         .taskId = task->Id,
                                         .timeout = d.Timeout(tfplugin::TimeoutKind::Create),
                                         .onFinished = [&] { return resourceSiteRecoveryRead(ctx, d, wrapper); }},
                           clock);
}

tfplugin::Result siteRecoveryDelete(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper,
                                    const tfplugin::RetryClock& clock) {
  const std::string sddcId = d.GetString("sddc_id");
  const UnansweredCallWatch watch;
  auto task =
      NewDefaultSiteRecoveryClient(wrapper.Connector()).Delete(wrapper.OrgID(), sddcId, std::nullopt, std::nullopt);
  if (!task && watch.SentWithoutReply()) {
    return tfplugin::Fail("Error while deactivating site recovery for sddc " + sddcId + ": " +
                          mayHaveCarriedOut("the deactivation", "refresh to see whether site recovery is still on"));
  }
  if (!task) {
    return tfplugin::Fail("Error while deactivating site recovery for sddc " + sddcId + ": " + task.error().Text());
  }
  return waitForDeactivation(ctx, wrapper, d,
                             DraasTaskWait{.operation = std::string(kSiteRecoveryResourceName) + " delete",
                                           .taskId = task->Id,
                                           .timeout = d.Timeout(tfplugin::TimeoutKind::Delete)},
                             "Error while deactivating site recovery for sddc " + sddcId, clock);
}

tfplugin::Result siteRecoveryUpdate(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper,
                                    const tfplugin::RetryClock& clock) {
  if (!d.HasChange(kSuffixKey)) return tfplugin::Ok();
  if (auto r = siteRecoveryDelete(ctx, d, wrapper, clock); !r) {
    return tfplugin::Fail("Error while deactivating site recovery: " + r.Message());
  }
  // The service needs time between switching site recovery off and on
  // again; the pause is fixed and ends early only when the host stops.
  if (!clock.sleep(ctx, kReactivationPause)) {
    return tfplugin::Fail(std::string("Error while activating site recovery for sddc : ") +
                          tfplugin::kRetryStoppedPrefix + "site recovery of SDDC " + d.GetString("sddc_id") +
                          " was deactivated and is not activated again; apply again to activate it");
  }
  if (auto r = siteRecoveryCreate(ctx, d, wrapper, clock); !r) {
    return tfplugin::Fail("Error while activating site recovery for sddc : " + r.Message());
  }
  return tfplugin::Ok();
}

// A handler of the SDK's form over one of the functions above on `clock`.
tfplugin::CrudFunc onClock(tfplugin::Result (*handler)(tfplugin::Context&, tfplugin::ResourceData&, ConnectorWrapper&,
                                                       const tfplugin::RetryClock&),
                           const tfplugin::RetryClock& clock) {
  return withConnectorWrapper([handler, &clock](tfplugin::Context& ctx, tfplugin::ResourceData& d,
                                                ConnectorWrapper& w) { return handler(ctx, d, w, clock); });
}

}  // namespace

tfplugin::Resource resourceSiteRecovery(const tfplugin::RetryClock& clock) {
  tfplugin::Resource r;
  r.schema = siteRecoverySchema();
  r.create = onClock(siteRecoveryCreate, clock);
  r.read = withConnectorWrapper(resourceSiteRecoveryRead);
  r.update = onClock(siteRecoveryUpdate, clock);
  r.del = onClock(siteRecoveryDelete, clock);
  r.importPassthrough = true;
  r.timeouts = tfplugin::ResourceTimeouts{};
  r.timeouts->create = 30min;
  r.timeouts->del = 20min;
  return r;
}

tfplugin::Resource resourceSiteRecovery() { return resourceSiteRecovery(steadyRetryClock()); }

tfplugin::Result resourceSiteRecoveryCreate(tfplugin::Context& ctx, tfplugin::ResourceData& d,
                                            ConnectorWrapper& wrapper) {
  return siteRecoveryCreate(ctx, d, wrapper, steadyRetryClock());
}

tfplugin::Result resourceSiteRecoveryRead(tfplugin::Context&, tfplugin::ResourceData& d, ConnectorWrapper& wrapper) {
  const std::string id = d.Id();
  auto record = NewDefaultSiteRecoveryClient(wrapper.Connector()).Get(wrapper.OrgID(), id);
  if (!record) {
    if (record.error().Text() == kErrNotFound) {
      const std::string message = "Site recovery for SDDC with ID " + id + " not found";
      providerLog().Info(message);
      d.SetId("");
      return tfplugin::Fail(message);
    }
    return tfplugin::Fail("Error while site recovery information for SDDC with ID " + id + " : " +
                          record.error().Text());
  }
  // A record without an id would make the host forget a site recovery that
  // the service has just reported: keep the id the read was made with.
  if (!record->Id.empty()) d.SetId(record->Id);
  // After an import the state holds only the id, which is the SDDC id; fill
  // `sddc_id` from the record so that the next plan does not replace it.
  if (!d.GetOk("sddc_id")) {
    if (auto r = d.Set("sddc_id", record->SddcId.value_or(d.Id())); !r) return r;
  }
  // No matching recovery-manager node: an empty map. A record without a
  // replication node still gives its six keys (empty values).
  const SiteRecoveryNode* wabeNode = siteRecoveryWabeNode(record->WabeNodes, d.GetString(kSuffixKey));
  return d.SetAll({
      {"site_recovery_state", record->SiteRecoveryState.value_or("")},
      {"user_id", record->UserId},
      {"user_name", record->UserName},
      {"wabe_node", wabeNode != nullptr ? wabeNodeMap(wabeNode) : tfplugin::Value::Map({})},
      {"jpq_node", jpqNodeMap(record->JpqNode ? &*record->JpqNode : nullptr)},
  });
}

tfplugin::Result resourceSiteRecoveryUpdate(tfplugin::Context& ctx, tfplugin::ResourceData& d,
                                            ConnectorWrapper& wrapper) {
  return siteRecoveryUpdate(ctx, d, wrapper, steadyRetryClock());
}

tfplugin::Result resourceSiteRecoveryDelete(tfplugin::Context& ctx, tfplugin::ResourceData& d,
                                            ConnectorWrapper& wrapper) {
  return siteRecoveryDelete(ctx, d, wrapper, steadyRetryClock());
}

}  // namespace qel
