/*
 * Carries out the outcome of an ended task on the records it refers to. The task's family picks
 * one of two handlers, which look up the record and branch on the task type; a task whose record
 * has gone is ignored. Branches that update a record end in touch(), which stamps the time and
 * raises the version, while those that change nothing or erase the record return before that.
 */
#include "sim/task_effects.hpp"

#include <algorithm>

#include "sim/appliances.hpp"
#include "sim/tasks.hpp"

namespace qelsim {
namespace {

void touch(Sddc& s, SimTime now) {
  s.updated = now;
  ++s.version;
}

void touch(SiteRecovery& r, SimTime now) {
  r.updated = now;
  ++r.version;
}

void set_host_states(Sddc& sddc, const std::string& state) {
  for (auto& h : sddc.hosts) h.state = state;
}

void sddc_outcome(SimState& state, const Task& task, bool finished, SimTime now) {
  auto it = state.sddcs.find(task.resource_id);
  if (it == state.sddcs.end()) return;
  Sddc& sddc = it->second;
  const std::string& type = task.task_type;
  if (type == task_types::kSddcProvision) {
    sddc.state = finished ? "READY" : "FAILED";
    set_host_states(sddc, finished ? "READY" : "FAILED");
  } else if (type == task_types::kSddcDelete) {
    if (finished) {
      sddc.state = "DELETED";
      sddc.hosts.clear();
      // Both maps are keyed by SDDC id, so the dependent records go with it; the SDDC itself
      // stays, marked DELETED.
      state.site_recoveries.erase(sddc.id);
      state.public_ips.erase(sddc.id);
    } else {
      // A deletion that failed or was canceled puts back the state held in the task's parameters,
      // or READY if there is none.
      sddc.state = task.params.value("previous_state", "READY");
    }
  } else if (type == task_types::kHostAdd && finished) {
    auto count = task.params.value("num_hosts", int64_t{0});
    for (int64_t i = 0; i < count; ++i) sddc.hosts.push_back(make_host(sddc, "READY"));
  } else if (type == task_types::kHostRemove && finished) {
    auto count = static_cast<size_t>(task.params.value("num_hosts", int64_t{0}));
    // Drops hosts from the end of the list and stops at none: 4 hosts less 1 leaves 3, 2 less 3
    // leaves 0.
    sddc.hosts.resize(sddc.hosts.size() > count ? sddc.hosts.size() - count : 0);
  } else {
    return;
  }
  touch(sddc, now);
}

void site_recovery_outcome(SimState& state, const Task& task, bool finished, SimTime now) {
  std::string sddcId = task.params.value("sddc_id", "");
  auto it = state.site_recoveries.find(sddcId);
  if (it == state.site_recoveries.end()) return;
  SiteRecovery& recovery = it->second;
  const std::string& type = task.task_type;
  if (type == task_types::kSiteRecoveryActivate) {
    recovery.state = finished ? "ACTIVATED" : "FAILED";
    if (finished) {
      auto sddc = state.sddcs.find(sddcId);
      if (sddc != state.sddcs.end()) {
        recovery.jpq_node = make_recovery_node(sddc->second, "JPQ", "", 1, "ACTIVE");
        recovery.wabe_nodes = {make_recovery_node(sddc->second, "WABE", recovery.suffix, 2, "ACTIVE")};
      }
    }
  } else if (type == task_types::kSiteRecoveryDeactivate) {
    if (finished) {
      // The erase destroys what `recovery` refers to, so this must return before touch().
      state.site_recoveries.erase(it);
      return;
    }
    recovery.state = "ACTIVATED";
  } else if (type == task_types::kWabeNodeAdd) {
    if (!finished) return;
    RecoveryNode node;
    try {
      node = task.params.at("node").get<RecoveryNode>();
    } catch (const json::exception&) {
      return;  // a hand-edited state file; nothing sensible to add
    }
    node.state = "ACTIVE";
    recovery.wabe_nodes.push_back(node);
  } else if (type == task_types::kWabeNodeRemove) {
    std::string nodeId = task.params.value("node_id", "");
    auto& nodes = recovery.wabe_nodes;
    // A finished removal drops the node; otherwise the node goes back to ACTIVE and stays in the
    // list.
    if (finished)
      std::erase_if(nodes, [&](const RecoveryNode& n) { return n.id == nodeId; });
    else
      for (auto& n : nodes)
        if (n.id == nodeId) n.state = "ACTIVE";
  } else {
    return;
  }
  touch(recovery, now);
}

}  // namespace

void apply_task_outcome(SimState& state, const Task& task, SimTime now) {
  // FAILED and CANCELED are treated alike from here on.
  bool finished = task.status == "FINISHED";
  if (task.family == "draas")
    site_recovery_outcome(state, task, finished, now);
  else
    sddc_outcome(state, task, finished, now);
}

}  // namespace qelsim
