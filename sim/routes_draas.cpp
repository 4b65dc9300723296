// The disaster-recovery API under "/qel/draas/api/orgs/{org}": site
// recovery of an SDDC, its additional recovery-manager (wabe) nodes, and the
// tasks these changes start.
#include <algorithm>
#include <cctype>

#include "sim/appliances.hpp"
#include "sim/http_replies.hpp"
#include "sim/object_reader.hpp"
#include "sim/records.hpp"
#include "sim/route_lookups.hpp"
#include "sim/routes.hpp"

namespace qelsim {
namespace {

// Serves activation, reading and deactivation of an SDDC's site recovery, changes to its extra
// nodes, and reads of the tasks involved. Each handler parses the request first, then works inside
// with_state, where it looks up the SDDC, checks the current state and replies at the first failed
// check. A change passes its details to start_task as params and answers with the task record, so
// the client polls the task for the outcome. The "sddc_id" in those params is what deactivate and
// suffix_taken later match on, so each new task here must carry it.
constexpr const char* kSiteRecovery = R"(/qel/draas/api/orgs/([^/]+)/sddcs/([^/]+)/site-recovery)";
// Counted in bytes. The message in suffix_of spells out 13, so the two must change together.
constexpr size_t kMaxSuffix = 13;
// The first node, which remove_wabe_node refuses to remove, counts too. The message in
// add_wabe_node spells out the 10.
constexpr size_t kMaxWabeNodes = 10;

// The suffix of an activation or node request body (which may be absent).
std::expected<std::string, std::string> suffix_of(const httplib::Request& req, const char* record) {
  auto body = json_body(req);
  if (!body) return std::unexpected(body.error());
  // A null body means no suffix. activate accepts the empty string, while add_wabe_node refuses it
  // with its own message.
  if (body->is_null()) return std::string();
  std::string error;
  ObjectReader r(*body, record, error);
  std::string suffix = r.optional_string("wabe_extension_key_suffix", "");
  if (!error.empty()) return std::unexpected(error);
  // The parameter is unsigned char because isalnum is undefined for negative values, which bytes
  // above 127 could be as plain char. An empty suffix passes, since all_of is true for an empty
  // range.
  bool allowed = std::all_of(suffix.begin(), suffix.end(),
                             [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '-'; });
  // For example "site-b.1" passes, "node_1" fails on the underscore, and "wabe-node-0001" fails
  // with 14 characters.
  if (suffix.size() > kMaxSuffix || !allowed)
    return std::unexpected("The extension key suffix \"" + suffix +
                           "\" must have at most 13 characters: letters, digits, \".\" and \"-\".");
  return suffix;
}

// Returns null only after writing the 404, so a caller just returns on null. The pointer refers to
// the entry in the state, so changes through it are kept.
SiteRecovery* find_recovery_or_reply(SimState& s, const Sddc& sddc, const httplib::Request& req,
                                     httplib::Response& res) {
  // Uses find because operator[] would insert an entry and make the SDDC look as if it had site
  // recovery.
  auto it = s.site_recoveries.find(sddc.id);
  if (it != s.site_recoveries.end()) return &it->second;
  reply_error(res, req, 404, "Site recovery is not activated for SDDC " + sddc.id + ".");
  return nullptr;
}

void reply_task(SimState& s, httplib::Response& res, const Task& task) {
  reply_json(res, 200, draas_task_record(task, s.user));
}

// Starts site recovery on a READY SDDC. A bad suffix is reported only after the SDDC is found, so
// an unknown SDDC is answered as such even when the body is wrong too.
void activate(SimContext& ctx, const httplib::Request& req, httplib::Response& res) {
  auto suffix = suffix_of(req, "activate_site_recovery_config");
  with_state(ctx, [&](SimState& s, SimTime now) {
    std::string org = req.matches[1];
    Sddc* sddc = find_sddc_or_reply(s, org, req.matches[2], req, res);
    if (!sddc) return;
    if (!suffix) return reply_error(res, req, 400, suffix.error());
    if (sddc->state != "READY")
      return reply_error(res, req, 400, "SDDC " + sddc->id + " is " + sddc->state + ", not READY.");
    // Only a FAILED recovery may be activated again. One that is ACTIVATING, ACTIVATED or
    // DEACTIVATING is refused, so two activations cannot overlap.
    if (auto it = s.site_recoveries.find(sddc->id); it != s.site_recoveries.end() && it->second.state != "FAILED")
      return reply_error(res, req, 400, "Site recovery of SDDC " + sddc->id + " is already " + it->second.state + ".");
    SiteRecovery recovery;
    recovery.sddc_id = sddc->id;
    recovery.org_id = org;
    recovery.state = "ACTIVATING";
    recovery.suffix = *suffix;
    recovery.created = recovery.updated = now;
    // Replaces the whole entry, so nothing of an earlier FAILED recovery, such as its nodes or
    // version, carries over.
    s.site_recoveries[sddc->id] = recovery;
    Task& task = start_task(s, ctx.faults,
                            {org,
                             "draas",
                             task_types::kSiteRecoveryActivate,
                             sddc->id,
                             "site-recovery",
                             {{"sddc_id", sddc->id}, {"wabe_extension_key_suffix", *suffix}}},
                            now, ctx.taskSeconds);
    reply_task(s, res, task);
  });
}

void get_site_recovery(SimContext& ctx, const httplib::Request& req, httplib::Response& res) {
  with_state(ctx, [&](SimState& s, SimTime) {
    Sddc* sddc = find_sddc_or_reply(s, req.matches[1], req.matches[2], req, res);
    if (!sddc) return;
    // The state is not checked, so a recovery that is still ACTIVATING or has FAILED can be read
    // as well.
    if (SiteRecovery* recovery = find_recovery_or_reply(s, *sddc, req, res))
      reply_json(res, 200, site_recovery_record(*recovery, *sddc, s.user));
  });
}

// Moves the recovery to DEACTIVATING, first cancelling its running draas tasks if force is set.
// Without force such a task makes the request fail.
void deactivate(SimContext& ctx, const httplib::Request& req, httplib::Response& res) {
  auto force = bool_param(req, "force", false);
  auto tzm = bool_param(req, "deactivate_tzm", false);
  with_state(ctx, [&](SimState& s, SimTime now) {
    std::string org = req.matches[1];
    Sddc* sddc = find_sddc_or_reply(s, org, req.matches[2], req, res);
    if (!sddc) return;
    // When both parameters are malformed, the error for force is the one reported.
    if (!force || !tzm) return reply_error(res, req, 400, !force ? force.error() : tzm.error());
    SiteRecovery* recovery = find_recovery_or_reply(s, *sddc, req, res);
    if (!recovery) return;
    // Applies even with force, so a deactivation under way is not cancelled and started again.
    if (recovery->state == "DEACTIVATING")
      return reply_error(res, req, 400, "Site recovery of SDDC " + sddc->id + " is already being deactivated.");
    // A running task of another family, such as a core host change, does not block the
    // deactivation.
    const Task* running = running_task_of_sddc(s, sddc->id);
    if (running && running->family == "draas" && !*force)
      return reply_error(res, req, 400,
                         "Site recovery of SDDC " + sddc->id + " has a task in progress: " + running->id + ".");
    // With force, running site-recovery work gives way to the deactivation.
    for (auto& [id, task] : s.tasks)
      if (task.family == "draas" && task_running(task) && task.params.value("sddc_id", "") == sddc->id)
        cancel_task(s, task, now);
    // cancel_task is given the whole state, so the pointer taken before the loop is not relied on
    // here. operator[] yields a valid entry whether or not the old one is still there.
    recovery = &s.site_recoveries[sddc->id];
    recovery->state = "DEACTIVATING";
    recovery->updated = now;
    ++recovery->version;
    Task& task = start_task(s, ctx.faults,
                            {org,
                             "draas",
                             task_types::kSiteRecoveryDeactivate,
                             sddc->id,
                             "site-recovery",
                             {{"sddc_id", sddc->id}, {"force", *force}, {"deactivate_tzm", *tzm}}},
                            now, ctx.taskSeconds);
    reply_task(s, res, task);
  });
}

// Suffixes taken by the nodes there and by the nodes being added.
bool suffix_taken(const SimState& s, const SiteRecovery& recovery, const std::string& suffix) {
  // Nodes count whatever their state, so one that is DEACTIVATING keeps its suffix until it leaves
  // the list.
  for (const auto& n : recovery.wabe_nodes)
    if (n.suffix == suffix) return true;
  // A node being added is not in wabe_nodes but only in its task's params, under "/node/suffix".
  // Only running tasks count, so an add that was cancelled no longer holds its suffix.
  for (const auto& [id, task] : s.tasks)
    if (task_running(task) && task.task_type == task_types::kWabeNodeAdd &&
        task.params.value("sddc_id", "") == recovery.sddc_id &&
        task.params.value(json::json_pointer("/node/suffix"), std::string()) == suffix)
      return true;
  return false;
}

// Starts a task that adds a node to an ACTIVATED recovery. The recovery itself is left unchanged
// here, including its version and update time.
void add_wabe_node(SimContext& ctx, const httplib::Request& req, httplib::Response& res) {
  auto suffix = suffix_of(req, "provision_wabe_config");
  with_state(ctx, [&](SimState& s, SimTime now) {
    std::string org = req.matches[1];
    Sddc* sddc = find_sddc_or_reply(s, org, req.matches[2], req, res);
    if (!sddc) return;
    if (!suffix) return reply_error(res, req, 400, suffix.error());
    SiteRecovery* recovery = find_recovery_or_reply(s, *sddc, req, res);
    if (!recovery) return;
    if (recovery->state != "ACTIVATED")
      return reply_error(res, req, 400,
                         "Site recovery of SDDC " + sddc->id + " is " + recovery->state + ", not ACTIVATED.");
    if (suffix->empty())
      return reply_error(res, req, 400, "provision_wabe_config.wabe_extension_key_suffix is required.");
    if (suffix_taken(s, *recovery, *suffix))
      return reply_error(res, req, 400, "A recovery-manager node with the suffix \"" + *suffix + "\" already exists.");
    if (recovery->wabe_nodes.size() >= kMaxWabeNodes)
      return reply_error(res, req, 400, "Site recovery has at most 10 recovery-manager nodes.");
    // Derived from the list size: one existing node gives 3, and nine give 11, the highest
    // possible because ten are refused above.
    auto number = static_cast<int>(recovery->wabe_nodes.size()) + 2;
    RecoveryNode node = make_recovery_node(*sddc, "WABE", *suffix, number, "ACTIVATING");
    // The complete node travels in the params, since it is stored nowhere else at this point.
    // suffix_taken depends on the "node" key.
    Task& task = start_task(
        s, ctx.faults,
        {org, "draas", task_types::kWabeNodeAdd, node.id, "wabe-node", {{"sddc_id", sddc->id}, {"node", node}}}, now,
        ctx.taskSeconds);
    reply_task(s, res, task);
  });
}

void remove_wabe_node(SimContext& ctx, const httplib::Request& req, httplib::Response& res) {
  with_state(ctx, [&](SimState& s, SimTime now) {
    std::string org = req.matches[1];
    std::string nodeId = req.matches[3];
    Sddc* sddc = find_sddc_or_reply(s, org, req.matches[2], req, res);
    if (!sddc) return;
    SiteRecovery* recovery = find_recovery_or_reply(s, *sddc, req, res);
    if (!recovery) return;
    auto& nodes = recovery->wabe_nodes;
    auto it = std::find_if(nodes.begin(), nodes.end(), [&](const RecoveryNode& n) { return n.id == nodeId; });
    // Must come before the checks below, which dereference the iterator. With an empty list begin
    // equals end, so that case also ends here.
    if (it == nodes.end()) return reply_error(res, req, 404, "Recovery-manager node " + nodeId + " not found.");
    if (it == nodes.begin())
      return reply_error(res, req, 400, "The first recovery-manager node goes only with site recovery itself.");
    // A repeated DELETE finds the node DEACTIVATING and gets a 400 instead of a second task.
    if (it->state != "ACTIVE")
      return reply_error(res, req, 400, "Recovery-manager node " + nodeId + " is " + it->state + ".");
    // The node stays in the list for now, so it still holds its suffix and counts towards the
    // limit.
    it->state = "DEACTIVATING";
    recovery->updated = now;
    ++recovery->version;
    Task& task = start_task(
        s, ctx.faults,
        {org, "draas", task_types::kWabeNodeRemove, nodeId, "wabe-node", {{"sddc_id", sddc->id}, {"node_id", nodeId}}},
        now, ctx.taskSeconds);
    reply_task(s, res, task);
  });
}

void get_draas_task(SimContext& ctx, const httplib::Request& req, httplib::Response& res) {
  with_state(ctx, [&](SimState& s, SimTime) {
    std::string org = req.matches[1];
    std::string id = req.matches[2];
    if (!find_org_or_reply(s, org, req, res)) return;
    auto it = s.tasks.find(id);
    // A task of another organisation or family gets the same answer as an unknown id, so core
    // tasks cannot be read through this API.
    if (it == s.tasks.end() || it->second.org_id != org || it->second.family != "draas")
      return reply_error(res, req, 404, "Task " + id + " not found.");
    reply_task(s, res, it->second);
  });
}

}  // namespace

// The capture groups set what the handlers read: matches[1] is the organisation, matches[2] the
// SDDC and matches[3] the node, but matches[2] is the task id on the task route. Patterns must
// match the whole path, so the shorter one does not catch node requests.
void add_draas_routes(httplib::Server& server, SimContext& ctx) {
  std::string recovery = kSiteRecovery;
  server.Post(recovery, bind_route(ctx, activate));
  server.Get(recovery, bind_route(ctx, get_site_recovery));
  server.Delete(recovery, bind_route(ctx, deactivate));
  server.Post(recovery + "/wabe-nodes", bind_route(ctx, add_wabe_node));
  server.Delete(recovery + R"(/wabe-nodes/([^/]+))", bind_route(ctx, remove_wabe_node));
  server.Get(R"(/qel/draas/api/orgs/([^/]+)/tasks/([^/]+))", bind_route(ctx, get_draas_task));
}

}  // namespace qelsim
