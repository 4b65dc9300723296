#include "qel/unanswered_call.hpp"
#include "qel/resource_qel_wabe_node.hpp"

#include <chrono>
#include <string>

#include "qel/draas_task_waits.hpp"
#include "qel/provider_log.hpp"
#include "qel/resource_qel_site_recovery.hpp"
#include "qel/service_errors.hpp"
#include "qel/site_recovery_node_map.hpp"
#include "qel/steady_clock.hpp"
#include "qel/wabe_node_match.hpp"
#include "services/qel/draas/site_recovery_client.hpp"
#include "services/qel/draas/site_recovery_wabe_nodes_client.hpp"

namespace qel {
namespace {

using namespace std::chrono_literals;
namespace v = tfplugin::validation;
using services::draas::NewDefaultSiteRecoveryClient;
using services::draas::NewDefaultSiteRecoveryWabeNodesClient;
using services::draas::model::ProvisionWabeConfig;

constexpr const char* kSuffixKey = "wabe_node_extension_key_suffix";

tfplugin::SchemaMap wabeNodeSchema() {
  return {
      {"sddc_id", tfplugin::String().Required().ForceNew().Description(kSddcIdDescription)},
      // Unlike the site-recovery suffix this one cannot be empty: the read
      // finds the node by it.
      {kSuffixKey, tfplugin::String()
                       .Required()
                       .ForceNew()
                       .Validate(v::StringLenBetween(1, 13))
                       .Description(kWabeExtensionKeySuffixDescription)},
      {"wabe_instance",
       tfplugin::MapOf(tfplugin::Schema::Type::String)
           .Computed()
           .Description("The node: keys id, ip_address, host_name, state, type, vm_moref_id (empty values for "
                        "fields the service leaves out).")},
  };
}

}  // namespace

tfplugin::Resource resourceWABENode() {
  tfplugin::Resource r;
  r.schema = wabeNodeSchema();
  r.create = withConnectorWrapper(resourceWABENodeCreate);
  r.read = withConnectorWrapper(resourceWABENodeRead);
  r.del = withConnectorWrapper(resourceWABENodeDelete);
  r.importPassthrough = true;
  r.timeouts = tfplugin::ResourceTimeouts{};
  r.timeouts->create = 30min;
  r.timeouts->del = 20min;
  return r;
}

tfplugin::Result resourceWABENodeCreate(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper) {
  const std::string suffix = d.GetString(kSuffixKey);
  const std::string sddcId = d.GetString("sddc_id");
  const UnansweredCallWatch watch;
  auto task = NewDefaultSiteRecoveryWabeNodesClient(wrapper.Connector())
                  .Post(wrapper.OrgID(), sddcId, ProvisionWabeConfig{.WabeExtensionKeySuffix = suffix});
  if (!task && watch.SentWithoutReply()) {
    return tfplugin::Fail("Error while activating site recovery instance for sddc " + sddcId + ": " +
                          mayHaveCreated("a recovery-manager node of SDDC " + sddcId));
  }
  if (!task) {
    return tfplugin::Fail("Error while activating site recovery instance for sddc " + sddcId + ": " +
                          task.error().Text());
  }
  // The resource id is the node that delete removes: without one nothing
  // could be removed later, so nothing is recorded.
  if (task->ResourceId.value_or("").empty()) {
    return tfplugin::Fail("Error while activating site recovery instance for sddc " + sddcId +
                          ": the provisioning task " + task->Id + " names no resource");
  }
  d.SetId(*task->ResourceId);
  return waitForActivation(ctx, wrapper,
                           DraasTaskWait{.operation = std::string(kWabeNodeResourceName) + " create",
                                         .taskId = task->Id,
                                         .timeout = d.Timeout(tfplugin::TimeoutKind::Create),
                                         .onFinished = [&] { return resourceWABENodeRead(ctx, d, wrapper); }},
                           steadyRetryClock());
}

tfplugin::Result resourceWABENodeRead(tfplugin::Context&, tfplugin::ResourceData& d, ConnectorWrapper& wrapper) {
  const std::string sddcId = d.GetString("sddc_id");
  auto record = NewDefaultSiteRecoveryClient(wrapper.Connector()).Get(wrapper.OrgID(), sddcId);
  if (!record) {
    if (record.error().Text() == kErrNotFound) {
      const std::string message = "WABE information for SDDC with ID " + sddcId + " not found";
      providerLog().Info(message);
      d.SetId("");
      return tfplugin::Fail(message);
    }
    return tfplugin::Fail("Error while getting WABE instance information for SDDC with ID " + sddcId + " : " +
                          record.error().Text());
  }
  const SiteRecoveryNode* node = wabeNodeWithSuffix(record->WabeNodes, d.GetString(kSuffixKey));
  if (node == nullptr) return tfplugin::Ok();  // `wabe_instance` stays as it was
  return d.Set("wabe_instance", wabeNodeMap(node));
}

tfplugin::Result resourceWABENodeDelete(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper) {
  const std::string sddcId = d.GetString("sddc_id");
  const UnansweredCallWatch watch;
  auto task = NewDefaultSiteRecoveryWabeNodesClient(wrapper.Connector()).Delete(wrapper.OrgID(), sddcId, d.Id());
  if (!task && watch.SentWithoutReply()) {
    return tfplugin::Fail("Error while deactivating site recovery instance for sddc " + sddcId + ": " +
                          mayHaveCarriedOut("the removal of node " + d.Id(), "refresh to see whether it is gone"));
  }
  if (!task) {
    return tfplugin::Fail("Error while deactivating site recovery instance for sddc " + sddcId + ": " +
                          task.error().Text());
  }
  return waitForDeactivation(ctx, wrapper, d,
                             DraasTaskWait{.operation = std::string(kWabeNodeResourceName) + " delete",
                                           .taskId = task->Id,
                                           .timeout = d.Timeout(tfplugin::TimeoutKind::Delete)},
                             "Error while deactivating site recovery instance for sddc " + sddcId, steadyRetryClock());
}

}  // namespace qel
