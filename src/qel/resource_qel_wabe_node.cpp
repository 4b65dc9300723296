#include "qel/unanswered_call.hpp"
#include "qel/resource_qel_wabe_node.hpp"

#include <algorithm>
#include <chrono>
#include <expected>
#include <string>

#include "qel/created_object_read.hpp"
#include "qel/draas_find.hpp"
#include "qel/draas_task_waits.hpp"
#include "qel/provider_log.hpp"
#include "qel/resource_qel_site_recovery.hpp"
#include "qel/service_error_text.hpp"
#include "qel/service_errors.hpp"
#include "qel/site_recovery_node_map.hpp"
#include "qel/wabe_node_match.hpp"
#include "services/qel/draas/site_recovery_client.hpp"
#include "services/qel/draas/site_recovery_wabe_nodes_client.hpp"

namespace qel {
namespace {

using namespace std::chrono_literals;
namespace v = tfplugin::validation;
using services::draas::NewDefaultSiteRecoveryWabeNodesClient;
using services::draas::model::ProvisionWabeConfig;

constexpr const char* kSuffixKey = "wabe_node_extension_key_suffix";
constexpr const char* kSddcIdKey = "sddc_id";
constexpr const char* kWabeInstanceKey = "wabe_instance";

std::string notFoundText(const std::string& sddcId) {
  return "WABE information for SDDC with ID " + sddcId + " not found";
}

// The read needs the SDDC and the suffix, which an import knows only from
// its id: "<sddc id>,<suffix>,<node id>", or "<sddc id>,<suffix>" with the
// node's id taken from the node the read finds. Only a state without
// `sddc_id` (one just imported) is looked at. Whether the id still has to
// be taken from the node is returned.
std::expected<bool, tfplugin::Result> takeImportedId(tfplugin::ResourceData& d) {
  if (d.GetOk(kSddcIdKey)) return false;
  const std::string id = d.Id();
  const auto first = id.find(kWabeNodeImportIdSeparator);
  if (first == std::string::npos || first == 0) {
    return std::unexpected(tfplugin::Fail(
        "Cannot import " + std::string(kWabeNodeResourceName) + " with id \"" + id + "\"",
        "The import id names the SDDC and the node's suffix, which the read needs: \"<sddc id>,<suffix>,<node "
        "id>\", or \"<sddc id>,<suffix>\" for the first node whose host name contains the suffix."));
  }
  const auto last = id.rfind(kWabeNodeImportIdSeparator);
  if (auto r = d.Set(kSddcIdKey, id.substr(0, first)); !r) return std::unexpected(std::move(r));
  const std::string suffix = last == first ? id.substr(first + 1) : id.substr(first + 1, last - first - 1);
  if (auto r = d.Set(kSuffixKey, suffix); !r) return std::unexpected(std::move(r));
  d.SetId(last == first ? std::string() : id.substr(last + 1));
  return last == first;
}

tfplugin::SchemaMap wabeNodeSchema() {
  return {
      {kSddcIdKey,
       tfplugin::String().Required().ForceNew().Validate(v::StringIsNotEmpty()).Description(kSddcIdDescription)},
      // Unlike the site-recovery suffix this one cannot be empty: the read
      // finds the node by it.
      {kSuffixKey, tfplugin::String()
                       .Required()
                       .ForceNew()
                       .Validate(v::StringLenBetween(1, 13))
                       .Description(kWabeExtensionKeySuffixDescription)},
      {kWabeInstanceKey,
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
  const std::string sddcId = d.GetString(kSddcIdKey);
  const UnansweredCallWatch watch;
  auto task = NewDefaultSiteRecoveryWabeNodesClient(wrapper.Connector())
                  .Post(wrapper.OrgID(), sddcId, ProvisionWabeConfig{.WabeExtensionKeySuffix = suffix});
  if (!task && watch.SentWithoutReply()) {
    return tfplugin::Fail("Error while activating site recovery instance for sddc " + sddcId + ": " +
                          mayHaveCreated("a recovery-manager node of SDDC " + sddcId));
  }
  if (!task) {
    return tfplugin::Fail("Error while activating site recovery instance for sddc " + sddcId + ": " +
                          serviceErrorText(task.error()));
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
                                         .onFinished =
                                             [&] {
                                               return readCreatedObject(
                                                   d, [&] { return resourceWABENodeRead(ctx, d, wrapper); },
                                                   notFoundText(sddcId));
                                             }},
                           tfplugin::SteadyRetryClock());
}

tfplugin::Result resourceWABENodeRead(tfplugin::Context&, tfplugin::ResourceData& d, ConnectorWrapper& wrapper) {
  auto idFromNode = takeImportedId(d);
  if (!idFromNode) return std::move(idFromNode.error());
  const std::string sddcId = d.GetString(kSddcIdKey);
  auto record = getSiteRecovery(wrapper, sddcId);
  if (!record) {
    if (isNotFound(record.error())) {
      // Site recovery, and every node with it, switched off outside: forget
      // the node, as a failed refresh would leave it in the host's state
      // and fail every later plan and destroy.
      const std::string message = notFoundText(sddcId);
      providerLog().Info(message);
      d.SetId("");
      if (*idFromNode) return tfplugin::Fail(message);  // an import of nothing
      return tfplugin::Warning(message,
                               "Site recovery is not active for this SDDC, so neither is this node. It is "
                               "removed from the state; the next apply adds it again once site recovery is "
                               "active.");
    }
    return tfplugin::Fail("Error while getting WABE instance information for SDDC with ID " + sddcId + " : " +
                          serviceErrorText(record.error()));
  }
  const SiteRecoveryNode* node = wabeNodeWithSuffix(record->WabeNodes, d.GetString(kSuffixKey));
  if (*idFromNode) {
    if (node == nullptr || node->Id.value_or("").empty()) {
      return tfplugin::Fail("Cannot import " + std::string(kWabeNodeResourceName) +
                            ": no recovery-manager node of SDDC " + sddcId + " has \"" + d.GetString(kSuffixKey) +
                            "\" in its host name");
    }
    d.SetId(*node->Id);
  }
  if (node == nullptr) {
    // Listed under its id, the node is there although its host name does
    // not show the suffix: `wabe_instance` stays as it was. Neither by name
    // nor by id: removed outside, and forgotten like a site recovery that
    // is gone, so that a destroy does not fail on it for ever.
    const std::string id = d.Id();
    const bool listed =
        std::ranges::any_of(record->WabeNodes, [&](const SiteRecoveryNode& n) { return n.Id.value_or("") == id; });
    if (listed) return tfplugin::Ok();
    const std::string message = "WABE node " + id + " of SDDC " + sddcId + " not found";
    providerLog().Info(message);
    d.SetId("");
    return tfplugin::Warning(message, "No recovery-manager node of the SDDC has this id or \"" +
                                          d.GetString(kSuffixKey) +
                                          "\" in its host name: it was removed outside of this configuration. It is "
                                          "removed from the state; the next apply adds it again.");
  }
  return d.Set(kWabeInstanceKey, wabeNodeMap(node));
}

tfplugin::Result resourceWABENodeDelete(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper) {
  const std::string sddcId = d.GetString(kSddcIdKey);
  const UnansweredCallWatch watch;
  auto task = NewDefaultSiteRecoveryWabeNodesClient(wrapper.Connector()).Delete(wrapper.OrgID(), sddcId, d.Id());
  if (!task && watch.SentWithoutReply()) {
    return tfplugin::Fail("Error while deactivating site recovery instance for sddc " + sddcId + ": " +
                          mayHaveCarriedOut("the removal of node " + d.Id(), "refresh to see whether it is gone"));
  }
  if (!task) {
    return tfplugin::Fail("Error while deactivating site recovery instance for sddc " + sddcId + ": " +
                          serviceErrorText(task.error()));
  }
  return waitForDeactivation(ctx, wrapper, d,
                             DraasTaskWait{.operation = std::string(kWabeNodeResourceName) + " delete",
                                           .taskId = task->Id,
                                           .timeout = d.Timeout(tfplugin::TimeoutKind::Delete)},
                             "Error while deactivating site recovery instance for sddc " + sddcId,
                             tfplugin::SteadyRetryClock());
}

}  // namespace qel
