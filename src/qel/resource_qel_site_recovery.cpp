#include "qel/unanswered_call.hpp"
#include "qel/resource_qel_site_recovery.hpp"

#include <chrono>
#include <memory>
#include <string>
#include <utility>

#include "qel/created_object_read.hpp"
#include "qel/draas_find.hpp"
#include "qel/draas_task_waits.hpp"
#include "qel/provider_log.hpp"
#include "qel/service_error_text.hpp"
#include "qel/service_errors.hpp"
#include "qel/site_recovery_node_map.hpp"
#include "qel/site_recovery_keys.hpp"
#include "qel/site_recovery_suffix_adoption.hpp"
#include "qel/wabe_node_match.hpp"
#include "services/qel/draas/site_recovery_client.hpp"

namespace qel {
namespace {

using namespace std::chrono_literals;
namespace v = tfplugin::validation;
using services::draas::NewDefaultSiteRecoveryClient;
using services::draas::model::ActivateSiteRecoveryConfig;

std::string notFoundText(const std::string& sddcId) {
  return "Site recovery for SDDC with ID " + sddcId + " not found";
}

// An import id "<sddc id>,<suffix>" carries the suffix, which the service's
// record does not: split it into the two. Only a state without `sddc_id`
// (one just imported) is looked at; a plain SDDC id imports as it is.
tfplugin::Result takeSuffixFromImportedId(tfplugin::ResourceData& d) {
  if (d.GetOk(site_recovery_keys::kSddcId)) return tfplugin::Ok();
  const std::string id = d.Id();
  const auto separator = id.find(kSiteRecoveryImportIdSeparator);
  if (separator == std::string::npos) return tfplugin::Ok();
  d.SetId(id.substr(0, separator));
  return d.Set(site_recovery_keys::kWabeExtensionKeySuffix, id.substr(separator + 1));
}

tfplugin::SchemaMap siteRecoverySchema() {
  return {
      {site_recovery_keys::kSddcId,
       tfplugin::String().Required().ForceNew().Validate(v::StringIsNotEmpty()).Description(kSddcIdDescription)},
      // Only the length is checked; the character set is left to the service.
      {site_recovery_keys::kWabeExtensionKeySuffix, tfplugin::String()
                                                        .Optional()
                                                        .Validate(v::StringLenBetween(0, 13))
                                                        .Description(kWabeExtensionKeySuffixDescription)},
      {site_recovery_keys::kSiteRecoveryState,
       tfplugin::String()
           .Computed()
           .RecomputedWhenChanged({site_recovery_keys::kWabeExtensionKeySuffix})
           .Description("Site recovery state. Possible values are: ACTIVATED, ACTIVATING, "
                        "CANCELED, DEACTIVATED, DEACTIVATING, DELETED, FAILED")},
      {site_recovery_keys::kUserId, tfplugin::String()
                                        .Computed()
                                        .RecomputedWhenChanged({site_recovery_keys::kWabeExtensionKeySuffix})
                                        .Description("User id that last updated this record.")},
      {site_recovery_keys::kUserName, tfplugin::String()
                                          .Computed()
                                          .RecomputedWhenChanged({site_recovery_keys::kWabeExtensionKeySuffix})
                                          .Description("User name that last updated this record.")},
      // A new suffix deactivates site recovery and activates a new one: the
      // record the attributes below describe is made again by the update.
      {site_recovery_keys::kWabeNode,
       tfplugin::MapOf(tfplugin::Schema::Type::String)
           .Computed()
           .RecomputedWhenChanged({site_recovery_keys::kWabeExtensionKeySuffix})
           .Description("The recovery-manager node: keys id, ip_address, host_name, state, type, vm_moref_id; "
                        "empty when no node matches the suffix.")},
      {site_recovery_keys::kJpqNode,
       tfplugin::MapOf(tfplugin::Schema::Type::String)
           .Computed()
           .RecomputedWhenChanged({site_recovery_keys::kWabeExtensionKeySuffix})
           .Description("The replication node: keys id, ip_address, hostname, state, type, vm_moref_id, each "
                        "always present (empty when the service leaves it out).")},
  };
}

tfplugin::Result siteRecoveryCreate(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper,
                                    const tfplugin::RetryClock& clock) {
  const std::string suffix = d.GetString(site_recovery_keys::kWabeExtensionKeySuffix);
  const std::string sddcId = d.GetString(site_recovery_keys::kSddcId);
  // The suffix is always sent, empty or not.
  const UnansweredCallWatch watch;
  auto task = NewDefaultSiteRecoveryClient(wrapper.Connector())
                  .Post(wrapper.OrgID(), sddcId, ActivateSiteRecoveryConfig{.WabeExtensionKeySuffix = suffix});
  if (!task && watch.SentWithoutReply()) {
    return tfplugin::Fail("Error while activating site recovery for sddc " + sddcId + ": " +
                          mayHaveCreated("the site recovery of SDDC " + sddcId));
  }
  if (!task)
    return tfplugin::Fail("Error while activating site recovery for sddc " + sddcId + ": " +
                          serviceErrorText(task.error()));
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
                                         .onFinished =
                                             [&] {
                                               return readCreatedObject(
                                                   d, [&] { return resourceSiteRecoveryRead(ctx, d, wrapper); },
                                                   notFoundText(sddcId));
                                             }},
                           clock);
}

tfplugin::Result siteRecoveryDelete(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper,
                                    const tfplugin::RetryClock& clock) {
  const std::string sddcId = d.GetString(site_recovery_keys::kSddcId);
  const UnansweredCallWatch watch;
  auto task =
      NewDefaultSiteRecoveryClient(wrapper.Connector()).Delete(wrapper.OrgID(), sddcId, std::nullopt, std::nullopt);
  if (!task && watch.SentWithoutReply()) {
    return tfplugin::Fail("Error while deactivating site recovery for sddc " + sddcId + ": " +
                          mayHaveCarriedOut("the deactivation", "refresh to see whether site recovery is still on"));
  }
  if (!task) {
    return tfplugin::Fail("Error while deactivating site recovery for sddc " + sddcId + ": " +
                          serviceErrorText(task.error()));
  }
  return waitForDeactivation(ctx, wrapper, d,
                             DraasTaskWait{.operation = std::string(kSiteRecoveryResourceName) + " delete",
                                           .taskId = task->Id,
                                           .timeout = d.Timeout(tfplugin::TimeoutKind::Delete)},
                             "Error while deactivating site recovery for sddc " + sddcId, clock);
}

tfplugin::Result siteRecoveryUpdate(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper,
                                    const tfplugin::RetryClock& clock) {
  if (!d.HasChange(site_recovery_keys::kWabeExtensionKeySuffix)) return tfplugin::Ok();
  const std::string sddcId = d.GetString(site_recovery_keys::kSddcId);
  const auto [prior, planned] = d.GetChange(site_recovery_keys::kWabeExtensionKeySuffix);
  auto adoption = suffixAdoptionNode(wrapper, sddcId, prior.AsString(), planned.AsString());
  if (!adoption) {
    return tfplugin::Fail("Error while site recovery information for SDDC with ID " + sddcId + " : " +
                          adoption.error());
  }
  if (*adoption) {
    providerLog().Infof("site recovery of SDDC %s: node %s matches suffix %s; recorded without reactivating", sddcId,
                        **adoption, planned.AsString());
    return resourceSiteRecoveryRead(ctx, d, wrapper);
  }
  if (auto r = siteRecoveryDelete(ctx, d, wrapper, clock); !r) {
    return tfplugin::Fail("Error while deactivating site recovery: " + r.Message());
  }
  // The service needs time between switching site recovery off and on
  // again; the pause is fixed and ends early only when the host stops.
  if (!clock.sleep(ctx, kReactivationPause)) {
    return tfplugin::Fail(std::string("Error while activating site recovery for sddc : ") +
                          tfplugin::kRetryStoppedPrefix + "site recovery of SDDC " +
                          d.GetString(site_recovery_keys::kSddcId) +
                          " was deactivated and is not activated again; apply again to activate it");
  }
  if (auto r = siteRecoveryCreate(ctx, d, wrapper, clock); !r) {
    return tfplugin::Fail("Error while activating site recovery for sddc : " + r.Message());
  }
  return tfplugin::Ok();
}

// A new suffix on an existing site recovery is applied by switching it off
// and on again: say so while planning, on the attribute. A new `sddc_id`
// replaces the resource instead, which the host's plan shows itself.
tfplugin::Result siteRecoveryCustomizeDiff(tfplugin::Context& ctx, const tfplugin::ResourceDiff& diff,
                                           const std::any& meta) {
  if (diff.IsNewResource() || !diff.HasChange(site_recovery_keys::kWabeExtensionKeySuffix) ||
      diff.HasChange(site_recovery_keys::kSddcId))
    return tfplugin::Ok();
  // A suffix that an imported site recovery already has is adopted, not
  // activated: the update switches nothing off.
  if (auto adopted = planSuffixAdoption(ctx, diff, meta); !adopted.diagnostics().empty()) return adopted;
  return tfplugin::WarningAt({site_recovery_keys::kWabeExtensionKeySuffix}, kSuffixChangeWarning,
                             "The update deactivates site recovery of SDDC " +
                                 diff.Get(site_recovery_keys::kSddcId).AsString() +
                                 ", pauses 15 minutes and activates it with the new suffix; the recovery-manager "
                                 "and replication nodes are made again, with new ids.");
}

// A handler of the SDK's form over one of the functions above on `clock`,
// which the handlers of one resource share.
tfplugin::CrudFunc onClock(tfplugin::Result (*handler)(tfplugin::Context&, tfplugin::ResourceData&, ConnectorWrapper&,
                                                       const tfplugin::RetryClock&),
                           std::shared_ptr<const tfplugin::RetryClock> clock) {
  return withConnectorWrapper(
      [handler, clock = std::move(clock)](tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& w) {
        return handler(ctx, d, w, *clock);
      });
}

}  // namespace

tfplugin::Resource resourceSiteRecovery(tfplugin::RetryClock clock) {
  const auto shared = std::make_shared<const tfplugin::RetryClock>(std::move(clock));
  tfplugin::Resource r;
  r.schema = siteRecoverySchema();
  r.create = onClock(siteRecoveryCreate, shared);
  r.read = withConnectorWrapper(resourceSiteRecoveryRead);
  r.update = onClock(siteRecoveryUpdate, shared);
  r.del = onClock(siteRecoveryDelete, shared);
  r.importPassthrough = true;
  r.customizeDiff = siteRecoveryCustomizeDiff;
  r.timeouts = tfplugin::ResourceTimeouts{};
  r.timeouts->create = 30min;
  r.timeouts->del = 20min;
  return r;
}

tfplugin::Resource resourceSiteRecovery() { return resourceSiteRecovery(tfplugin::SteadyRetryClock()); }

tfplugin::Result resourceSiteRecoveryCreate(tfplugin::Context& ctx, tfplugin::ResourceData& d,
                                            ConnectorWrapper& wrapper) {
  return siteRecoveryCreate(ctx, d, wrapper, tfplugin::SteadyRetryClock());
}

tfplugin::Result resourceSiteRecoveryRead(tfplugin::Context&, tfplugin::ResourceData& d, ConnectorWrapper& wrapper) {
  if (auto r = takeSuffixFromImportedId(d); !r) return r;
  const std::string id = d.Id();
  auto record = getSiteRecovery(wrapper, id);
  if (!record) {
    if (isNotFound(record.error())) {
      // Switched off outside: forget it, so that the next plan proposes to
      // activate it again and a destroy has nothing left to do. Failing
      // here would leave the host's prior state in place, and every later
      // plan and destroy would fail the same way.
      const std::string message = notFoundText(id);
      providerLog().Info(message);
      d.SetId("");
      return tfplugin::Warning(message,
                               "Site recovery is not active for this SDDC (it was switched off outside of "
                               "this configuration, or an update was stopped between switching it off and on "
                               "again). It is removed from the state; the next apply activates it again.");
    }
    return tfplugin::Fail("Error while site recovery information for SDDC with ID " + id + " : " +
                          serviceErrorText(record.error()));
  }
  // A record without an id would make the host forget a site recovery that
  // the service has just reported: keep the id the read was made with.
  if (!record->Id.empty()) d.SetId(record->Id);
  // After an import the state holds only the id, which is the SDDC id; fill
  // `sddc_id` from the record so that the next plan does not replace it.
  if (!d.GetOk(site_recovery_keys::kSddcId)) {
    if (auto r = d.Set(site_recovery_keys::kSddcId, record->SddcId.value_or(d.Id())); !r) return r;
  }
  // No matching recovery-manager node: an empty map. A record without a
  // replication node still gives its six keys (empty values).
  const SiteRecoveryNode* wabeNode =
      siteRecoveryWabeNode(record->WabeNodes, d.GetString(site_recovery_keys::kWabeExtensionKeySuffix));
  return d.SetAll({
      {site_recovery_keys::kSiteRecoveryState, record->SiteRecoveryState.value_or("")},
      {site_recovery_keys::kUserId, record->UserId},
      {site_recovery_keys::kUserName, record->UserName},
      {site_recovery_keys::kWabeNode, wabeNode != nullptr ? wabeNodeMap(wabeNode) : tfplugin::Value::Map({})},
      {site_recovery_keys::kJpqNode, jpqNodeMap(record->JpqNode ? &*record->JpqNode : nullptr)},
  });
}

tfplugin::Result resourceSiteRecoveryUpdate(tfplugin::Context& ctx, tfplugin::ResourceData& d,
                                            ConnectorWrapper& wrapper) {
  return siteRecoveryUpdate(ctx, d, wrapper, tfplugin::SteadyRetryClock());
}

tfplugin::Result resourceSiteRecoveryDelete(tfplugin::Context& ctx, tfplugin::ResourceData& d,
                                            ConnectorWrapper& wrapper) {
  return siteRecoveryDelete(ctx, d, wrapper, tfplugin::SteadyRetryClock());
}

}  // namespace qel
