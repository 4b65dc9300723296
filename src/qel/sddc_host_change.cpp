#include "qel/sddc_host_change.hpp"

#include <cstdint>
#include <expected>
#include <string>
#include <utility>

#include "qel/provider_log.hpp"
#include "qel/sddc_keys.hpp"
#include "qel/service_error_text.hpp"
#include "qel/sddc_find.hpp"
#include "qel/sddc_state.hpp"
#include "qel/sddc_task_waits.hpp"
#include "qel/unanswered_call.hpp"
#include "services/qel/orgs/sddcs/hyxs_client.hpp"

namespace qel {
namespace {

// Waits for a creation or host change still running on the SDDC (one that
// an earlier apply stopped waiting for), so that the host change that
// follows starts from the hosts the SDDC ends with.
tfplugin::Result waitForRunningWork(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper) {
  const std::string id = d.Id();
  auto running = runningSddcWork(wrapper, id);
  if (!running) {
    return tfplugin::Fail("Error while updating number of host for SDDC " + id + ": " +
                          serviceErrorText(running.error()));
  }
  if (!running->has_value()) return tfplugin::Ok();
  const auto& task = **running;
  const auto timeout = d.Timeout(tfplugin::TimeoutKind::Update);
  providerLog().Infof("SDDC %s: waiting for its running task %s before changing its hosts", id, task.Id);
  auto wait = task.TaskType.value_or("") == kSddcProvisionTask ? sddcCreateWait(wrapper, task.Id, timeout, {})
                                                               : sddcHostChangeWait(wrapper, task.Id, timeout, {});
  return waitTellingWhatGoesOn(ctx, std::move(wait),
                               "The service goes on with task " + task.Id + " (" + task.TaskType.value_or("") +
                                   ") of the SDDC; apply again to wait for it. No host change was sent.");
}

// The hosts the SDDC has now; `fallback` (the state's count) when its
// record tells none.
std::expected<std::int64_t, tfplugin::Result> hostsNow(ConnectorWrapper& wrapper, const std::string& id,
                                                       std::int64_t fallback) {
  auto sddc = getSDDC(wrapper.Connector(), wrapper.OrgID(), id);
  if (!sddc) {
    return std::unexpected(
        tfplugin::Fail("Error while updating number of host for SDDC " + id + ": " + serviceErrorText(sddc.error())));
  }
  return sddcHostCount(*sddc).value_or(fallback);
}

}  // namespace

tfplugin::Result changeSddcHosts(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper,
                                 const std::function<tfplugin::Result()>& readAfterChange) {
  const std::string id = d.Id();
  const std::int64_t newHosts = d.Get(sddc_keys::kNumHost).AsInt();
  if (auto r = waitForRunningWork(ctx, d, wrapper); !r) return r;
  // The change goes from the hosts the SDDC has, not from the count in the
  // state: an earlier change that the service carried out after its apply
  // stopped waiting is not sent again.
  const auto oldHosts = hostsNow(wrapper, id, d.GetChange(sddc_keys::kNumHost).first.AsInt());
  if (!oldHosts) return oldHosts.error();
  if (*oldHosts == newHosts) return d.Set(sddc_keys::kNumHost, newHosts);
  const bool remove = newHosts < *oldHosts;
  services::model::HyxConfig hosts;
  hosts.NumHosts = remove ? *oldHosts - newHosts : newHosts - *oldHosts;
  const UnansweredCallWatch watch;
  auto task = services::orgs::sddcs::NewDefaultHyxsClient(wrapper.Connector())
                  .Create(wrapper.OrgID(), id, hosts, std::string(remove ? "remove" : "add"));
  if (!task && watch.SentWithoutReply()) {
    return tfplugin::Fail(
        "Error while updating number of host for SDDC " + id + ": " +
        mayHaveCarriedOut("the host change", "refresh to see the SDDC's hosts before applying again"));
  }
  if (!task) {
    return tfplugin::Fail("Error while updating number of host for SDDC " + id + ": " + serviceErrorText(task.error()));
  }
  auto wait = sddcHostChangeWait(wrapper, task->Id, d.Timeout(tfplugin::TimeoutKind::Update), [&] {
    // The hosts have changed: the state says so even if a later step of
    // this update fails, so the next plan does not ask for them again.
    if (auto r = d.Set(sddc_keys::kNumHost, newHosts); !r) return r;
    return readAfterChange();
  });
  return waitTellingWhatGoesOn(
      ctx, std::move(wait),
      "The service goes on with the host change (task " + task->Id +
          "). The state keeps the hosts the SDDC had; the next refresh reads the hosts it has, and the next apply "
          "waits for a change still under way instead of sending it again.");
}

}  // namespace qel
