/*
 * Builds the JSON records the routes answer with, from state objects passed in by reference;
 * nothing here changes the state. Entity records start from entity_header and then add their own
 * members. Both task records take their phases, remaining time and end time from the same helpers,
 * so the two families agree about one task. Those figures are worked out from the task's status,
 * progress and duration on each call, so callers must bring the task up to date first.
 */
#include "sim/records.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "sim/appliances.hpp"

namespace qelsim {
namespace {

// phases_of reads all three names of an entry, so a row with fewer would leave a null pointer to
// be read as a string.
struct PhaseNames {
  const char* taskType;
  const char* phases[3];
};

// Three phases per task type, shown with their progress.
constexpr PhaseNames kPhases[] = {
    {"SDDC-PROVISION", {"Provisioning AWS infrastructure", "Deploying hosts", "Configuring management appliances"}},
    {"SDDC-DELETE", {"Removing management appliances", "Releasing hosts", "Releasing AWS infrastructure"}},
    {"HOST-ADD", {"Allocating hosts", "Preparing hosts", "Adding hosts to the cluster"}},
    {"HOST-REMOVE", {"Evacuating hosts", "Removing hosts from the cluster", "Releasing hosts"}},
    {"SITE-RECOVERY-ACTIVATE",
     {"Deploying the replication node", "Deploying the recovery manager", "Registering extensions"}},
    {"SITE-RECOVERY-DEACTIVATE",
     {"Unregistering extensions", "Removing the recovery manager", "Removing the replication node"}},
    {"WABE-NODE-ADD", {"Deploying the node", "Configuring the node", "Registering the node"}},
    {"WABE-NODE-REMOVE", {"Unregistering the node", "Stopping the node", "Removing the node"}},
};

// An empty status counts as not ended, and any status other than the two running ones counts as
// ended, failures included.
bool ended(const Task& t) { return !t.status.empty() && t.status != "STARTED" && t.status != "IN_PROGRESS"; }

// A task type without a row in kPhases gives an empty array, not an error.
json phases_of(const Task& t) {
  json out = json::array();
  for (const auto& entry : kPhases) {
    if (t.task_type != entry.taskType) continue;
    // The thirds start at 0, 33 and 66 by integer division. At 50 percent the phases come to 150,
    // 51 and -48, which the clamp turns into 100, 51 and 0. The multiplication has to precede the
    // division, since i / 3 is 0 for each i.
    for (int i = 0; i < 3; ++i) {
      // Each phase covers a third of the task's progress.
      int64_t done = std::clamp<int64_t>((t.progress_percent - i * 100 / 3) * 3, 0, 100);
      // A finished task shows complete phases whatever its progress value says.
      if (t.status == "FINISHED") done = 100;
      out.push_back({{"id", std::string(entry.taskType) + "-" + std::to_string(i + 1)},
                     {"name", entry.phases[i]},
                     {"progress_percent", done}});
    }
  }
  return out;
}

// The first phase below 100 percent is the current one, as phases fill in order. The result is
// empty when all are complete or the task type has no phases.
std::string phase_in_progress(const Task& t) {
  for (const auto& phase : phases_of(t))
    if (phase["progress_percent"].get<int64_t>() < 100) return phase["name"].get<std::string>();
  return {};
}

// The duration is in seconds and the result is rounded up: 600 seconds at 50 percent leave 5
// minutes, and 90 seconds at 0 percent give 2, not 1. A running task thus shows 0 only when no
// time is left.
int64_t remaining_minutes(const Task& t) {
  if (ended(t)) return 0;
  double left = t.duration * (100 - t.progress_percent) / 100.0;
  return static_cast<int64_t>(std::ceil(left / 60.0));
}

}  // namespace

// One user fills both the creator's and the updater's members; the state passed in here has no
// separate updater.
json entity_header(const std::string& id, SimTime created, SimTime updated, int64_t version, const SimUser& user) {
  return {{"id", id},
          {"version", version},
          {"created", format_time(created)},
          {"updated", format_time(updated)},
          {"user_id", user.id},
          {"user_name", user.name},
          {"updated_by_user_id", user.id},
          {"updated_by_user_name", user.name}};
}

json org_record(const Org& org, const SimUser& user) {
  // The creation time doubles as the update time and the version is fixed at 1, as in
  // connected_account_record.
  json r = entity_header(org.id, org.created, org.created, 1, user);
  r["org_type"] = org.org_type;
  r["display_name"] = org.display_name;
  r["name"] = org.name;
  r["project_state"] = org.project_state;
  r["properties"] = {{"values", org.properties}};
  return r;
}

json connected_account_record(const ConnectedAccount& a, const SimUser& user) {
  json r = entity_header(a.id, a.created, a.created, 1, user);
  r["org_id"] = a.org_id;
  r["account_number"] = a.account_number;
  r["state"] = a.state;
  r["cf_stack_name"] = a.cf_stack_name;
  r["policy_payer_arn"] = a.policy_payer_arn;
  r["policy_service_arn"] = a.policy_service_arn;
  r["policy_external_id"] = a.policy_external_id;
  r["policy_payer_linked_arn"] = a.policy_payer_linked_arn;
  r["region_to_az_to_shadow_mapping"] = a.region_to_az_to_shadow_mapping;
  return r;
}

json aws_subnet_record(const CustomerVpc& vpc, const CustomerSubnet& s) {
  return {{"connected_account_id", vpc.connected_account_id},
          {"region_name", vpc.region},
          {"availability_zone", s.availability_zone},
          {"subnet_id", s.subnet_id},
          {"subnet_cidr_block", s.cidr_block},
          {"is_compatible", s.compatible},
          {"vpc_id", vpc.vpc_id},
          {"vpc_cidr_block", vpc.cidr_block},
          {"name", s.name}};
}

// The pointers must not be null and must stay valid during the call. A VPC without subnets still
// appears in the map, with an empty list.
json compatible_subnets_record(const std::vector<const CustomerVpc*>& vpcs) {
  json vpcMap = json::object();
  // A set, so a zone shared by several subnets is listed once and the zones come out in sorted
  // order.
  std::set<std::string> zones;
  for (const CustomerVpc* vpc : vpcs) {
    json subnets = json::array();
    for (const auto& s : vpc->subnets) {
      json info = aws_subnet_record(*vpc, s);
      // Inside the VPC map the flag is called "compatible", while the single-subnet record calls
      // it "is_compatible", so the shared record is renamed here.
      info.erase("is_compatible");
      info["compatible"] = s.compatible;
      if (!s.note.empty()) info["note"] = s.note;
      subnets.push_back(std::move(info));
      zones.insert(s.availability_zone);
    }
    // Keyed by VPC id: if two entries had the same id, the later one would replace the earlier,
    // though the zones of both would remain.
    vpcMap[vpc->vpc_id] = {{"vpc_id", vpc->vpc_id},
                           {"cidr_block", vpc->cidr_block},
                           {"description", vpc->description},
                           {"subnets", subnets}};
  }
  return {{"customer_available_zones", zones}, {"vpc_map", vpcMap}};
}

json core_task_record(const Task& t, const SimUser& user) {
  json r = entity_header(t.id, t.created, t.updated, t.version, user);
  r["status"] = t.status;
  r["sub_status"] = t.status;
  r["task_type"] = t.task_type;
  r["task_version"] = "1";
  r["correlation_id"] = t.id;
  r["resource_id"] = t.resource_id;
  r["resource_type"] = t.resource_type;
  r["org_id"] = t.org_id;
  r["org_type"] = "CUSTOMER";
  r["start_time"] = format_time(t.created);
  // The member is absent while the task runs, so its presence tells a client that the task is
  // over.
  if (ended(t)) r["end_time"] = format_time(t.end);
  r["progress_percent"] = t.progress_percent;
  r["estimated_remaining_minutes"] = remaining_minutes(t);
  // The check for an ended task matters for failures: one that stopped at 40 percent still has an
  // incomplete phase, but none is in progress.
  if (auto phase = phase_in_progress(t); !phase.empty() && !ended(t)) r["phase_in_progress"] = phase;
  r["task_progress_phases"] = phases_of(t);
  r["params"] = t.params;
  r["start_resource_entity_version"] = 1;
  if (!t.error_message.empty()) {
    r["error_message"] = t.error_message;
    r["localized_error_message"] = t.error_message;
    // The braces make an array of one object. The error code is built from the status, so "FAILED"
    // gives "TASK_FAILED".
    r["service_errors"] = json::array({{{"default_message", t.error_message},
                                        {"localized_message", t.error_message},
                                        {"original_service", "qel-sim"},
                                        {"original_service_error_code", "TASK_" + t.status}}});
  }
  return r;
}

// Unlike the core record, this one names the organisation "tenant_id", has no "phase_in_progress"
// and reports an error only as "error_message".
json draas_task_record(const Task& t, const SimUser& user) {
  json r = entity_header(t.id, t.created, t.updated, t.version, user);
  r["status"] = t.status;
  r["sub_status"] = t.status;
  r["resource_id"] = t.resource_id;
  r["resource_type"] = t.resource_type;
  r["start_time"] = format_time(t.created);  // a plain string in this family
  if (ended(t)) r["end_time"] = format_time(t.end);
  r["retries"] = 0;
  r["task_type"] = t.task_type;
  r["task_version"] = "1";
  r["task_progress_phases"] = phases_of(t);
  r["tenant_id"] = t.org_id;
  r["progress_percent"] = t.progress_percent;
  r["estimated_remaining_minutes"] = remaining_minutes(t);
  r["params"] = t.params;
  if (!t.error_message.empty()) r["error_message"] = t.error_message;
  return r;
}

json recovery_node_record(const RecoveryNode& n) {
  return {{"id", n.id},       {"hostname", n.hostname}, {"ip_address", n.ip_address}, {"vm_moref_id", n.vm_moref_id},
          {"state", n.state}, {"type", n.type}};
}

json site_recovery_record(const SiteRecovery& recovery, const Sddc& sddc, const SimUser& user) {
  // The record is addressed by its SDDC: its id is the SDDC's id.
  json r = entity_header(recovery.sddc_id, recovery.created, recovery.updated, recovery.version, user);
  r["site_recovery_state"] = recovery.state;
  r["sddc_id"] = recovery.sddc_id;
  // The host name's last two numbers are derived from the SDDC's id, so `sddc` must be the one the
  // recovery belongs to.
  auto [a, b] = sddc_numbers(sddc.id);
  r["draas_h5_url"] = "https://hqz.sddc-34-210-" + std::to_string(a) + "-" + std::to_string(b) + ".qel.example/dr/";
  // An empty id means there is no such node yet, and the member is left out; "wabe_nodes" is
  // always present, as an empty array if need be.
  if (!recovery.jpq_node.id.empty()) r["jpq_node"] = recovery_node_record(recovery.jpq_node);
  json nodes = json::array();
  for (const auto& n : recovery.wabe_nodes) nodes.push_back(recovery_node_record(n));
  r["wabe_nodes"] = nodes;
  return r;
}

json public_ip_record(const PublicIp& ip) { return {{"id", ip.id}, {"display_name", ip.display_name}, {"ip", ip.ip}}; }

// Holds the whole list in the order given, without paging, so "result_count" equals the length of
// "results".
json public_ips_list_record(const std::vector<PublicIp>& ips) {
  json results = json::array();
  for (const auto& ip : ips) results.push_back(public_ip_record(ip));
  return {{"results", results},
          {"result_count", static_cast<int64_t>(ips.size())},
          {"sort_by", "display_name"},
          {"sort_ascending", true}};
}

}  // namespace qelsim
