// SDDCs of an organisation ("/qel/api/orgs/{org}/sddcs") and their hosts
// ("/qel/api/orgs/{org}/sddcs/{sddc}/hyxs").
#include <algorithm>

#include "sim/appliances.hpp"
#include "sim/http_replies.hpp"
#include "sim/object_reader.hpp"
#include "sim/random_ids.hpp"
#include "sim/records.hpp"
#include "sim/route_lookups.hpp"
#include "sim/routes.hpp"
#include "sim/sddc_record.hpp"

namespace qelsim {
namespace {

// Creates, lists, reads, renames and deletes SDDCs and changes their host count. Handlers check
// the request's form first and then, inside with_state, check it against the stored organisations,
// SDDCs and tasks. Creation, deletion and host changes start a core task and answer with its
// record, while a rename takes effect at once. Deleted SDDCs stay in the state marked DELETED, so
// each handler decides whether they are visible.
constexpr const char* kSddcs = R"(/qel/api/orgs/([^/]+)/sddcs)";
constexpr const char* kSddc = R"(/qel/api/orgs/([^/]+)/sddcs/([^/]+))";
// Holds for creation and for later additions in change_hosts alike.
constexpr int64_t kMaxHosts = 16;
// GiB per host; far above any host type's storage, low enough that the
// capacities the record reports (per host times hosts) cannot overflow.
constexpr int64_t kMaxStorageCapacity = int64_t{1} << 40;

// An exact, case-sensitive comparison, so "aws" does not match "AWS". The comparison with a
// std::string compares the text, not the pointers.
bool one_of(const std::string& value, std::initializer_list<const char*> allowed) {
  return std::any_of(allowed.begin(), allowed.end(), [&](const char* a) { return value == a; });
}

// Checks the account-link blocks against the organisation's connected
// accounts and their subnets.
std::string check_account_links(const SimState& s, const std::string& org, const json& links) {
  // Expects blocks that went through sddc_from_config, because value() throws when the element is
  // not an object or a key holds another type. Returns the first problem found, or an empty string
  // if there is none.
  for (const auto& link : links) {
    std::string account = link.value("connected_account_id", "");
    // A block that names no account is skipped together with its subnet ids.
    if (account.empty()) continue;
    // The account must belong to this organisation. One connected to another organisation is
    // reported as not found.
    bool known = std::any_of(s.accounts.begin(), s.accounts.end(),
                             [&](const ConnectedAccount& a) { return a.org_id == org && a.id == account; });
    if (!known) return "Connected account " + account + " not found.";
    for (const auto& id : link.value("customer_subnet_ids", json::array())) {
      // A subnet counts only inside a VPC of the same account, so an id that exists under a
      // different account is refused.
      bool found = std::any_of(s.vpcs.begin(), s.vpcs.end(), [&](const CustomerVpc& v) {
        return v.connected_account_id == account &&
               std::any_of(v.subnets.begin(), v.subnets.end(),
                           [&](const CustomerSubnet& sn) { return id == sn.subnet_id; });
      });
      if (!found) return "Subnet " + id.dump() + " is not a subnet of connected account " + account + ".";
    }
  }
  return {};
}

// Reads the creation request into a new SDDC (not yet stored).
std::expected<Sddc, std::string> sddc_from_config(const json& body) {
  // The readers share this one string, so all fields can be read in a row and checked once. Until
  // that check, the values read must not be relied on.
  std::string error;
  ObjectReader r(body, "sddc_config", error);
  Sddc s;
  s.name = r.required_string("name");
  s.region = r.required_string("region");
  s.provider = r.required_string("provider");
  // Kept apart from the SDDC until its range is checked, since it decides how many hosts are made.
  int64_t hosts = r.required_int("num_hosts");
  s.host_instance_type = r.optional_string("host_instance_type", "");
  s.storage_capacity = r.optional_int("storage_capacity", 0);
  s.deployment_type = r.optional_string("deployment_type", "");
  s.sso_domain = r.optional_string("sso_domain", "");
  s.vpc_cidr = r.optional_string("vpc_cidr", "");
  s.vxlan_subnet = r.optional_string("vxlan_subnet", "");
  s.sddc_template_id = r.optional_string("sddc_template_id", "");
  s.skip_creating_vxlan = r.optional_bool("skip_creating_vxlan", true);
  std::string sddcType = r.optional_string("sddc_type", "");
  ObjectReader link(r.optional_object("account_link_config"), "sddc_config.account_link_config", error);
  s.delay_account_link = link.optional_bool("delay_account_link", false);
  s.account_link_sddc_config = r.optional_array("account_link_sddc_config");
  // Stops at the first bad block, and child_path puts the block's index into the message.
  for (size_t i = 0; i < s.account_link_sddc_config.size() && error.empty(); ++i) {
    ObjectReader block(s.account_link_sddc_config[i], r.child_path("account_link_sddc_config", i), error);
    // The value is dropped; the read only makes a wrong type an error, so that check_account_links
    // can use the block.
    block.optional_string("connected_account_id", "");
    json ids = block.optional_array("customer_subnet_ids");
    for (const auto& id : ids)
      if (!id.is_string()) block.fail("customer_subnet_ids", "must hold strings");
  }
  if (!error.empty()) return std::unexpected(error);

  if (s.name.empty()) return std::unexpected(std::string("sddc_config.name must not be empty"));
  if (s.region.empty()) return std::unexpected(std::string("sddc_config.region must not be empty"));
  if (!one_of(s.provider, {"AWS", "NULLSKY"}))
    return std::unexpected("sddc_config.provider must be AWS or NULLSKY, not \"" + s.provider + "\"");
  // 1 and 16 are accepted, 0 and 17 refused. This must precede the cast and the host loop below,
  // which rely on a small positive number.
  if (hosts < 1 || hosts > kMaxHosts)
    return std::unexpected("sddc_config.num_hosts must be from 1 to " + std::to_string(kMaxHosts));
  // The empty string is allowed here and for the deployment type because it is replaced by a
  // default further down.
  if (!one_of(s.host_instance_type, {"", "I3_METAL", "R5_METAL", "I3EN_METAL"}))
    return std::unexpected("sddc_config.host_instance_type \"" + s.host_instance_type +
                           "\" is not a host instance type");
  if (!one_of(s.deployment_type, {"", "SingleAZ", "MultiAZ"}))
    return std::unexpected("sddc_config.deployment_type must be SingleAZ or MultiAZ");
  if (s.storage_capacity < 0 || s.storage_capacity > kMaxStorageCapacity)
    return std::unexpected("sddc_config.storage_capacity must be from 0 to " + std::to_string(kMaxStorageCapacity));

  // Empty texts stand for the service's defaults.
  if (s.host_instance_type.empty()) s.host_instance_type = "I3_METAL";
  if (s.deployment_type.empty()) s.deployment_type = "SingleAZ";
  if (s.sso_domain.empty()) s.sso_domain = "qel.local";
  if (s.vpc_cidr.empty()) s.vpc_cidr = "10.2.0.0/16";
  // Left unset when the request gives no type, which is how create_sddc knows that it may apply
  // the configured default.
  if (!sddcType.empty()) s.sddc_type = sddcType;
  // make_host is given the SDDC itself, so the number, the id and the defaults above are all set
  // before the loop runs.
  s.next_host_number = 1;
  s.hosts.reserve(static_cast<size_t>(hosts));
  s.id = new_uuid();
  for (int64_t i = 0; i < hosts; ++i) s.hosts.push_back(make_host(s, "PROVISIONING"));
  return s;
}

// Builds and checks the SDDC without the state, then checks the organisation and account links,
// and only then stores it. With validateOnly it goes through the same checks but stores just a
// finished task.
void create_sddc(SimContext& ctx, const httplib::Request& req, httplib::Response& res) {
  auto body = json_body(req);
  if (!body) return reply_error(res, req, 400, body.error());
  auto validateOnly = bool_param(req, "validateOnly", false);
  if (!validateOnly) return reply_error(res, req, 400, validateOnly.error());
  auto sddc = sddc_from_config(*body);
  if (!sddc) return reply_error(res, req, 400, sddc.error());
  with_state(ctx, [&](SimState& s, SimTime now) {
    std::string org = req.matches[1];
    if (!find_org_or_reply(s, org, req, res)) return;
    if (auto problem = check_account_links(s, org, sddc->account_link_sddc_config); !problem.empty())
      return reply_error(res, req, 400, problem);
    // A type sent by the client wins over the default from the fault settings.
    if (!sddc->sddc_type.is_string() && !ctx.faults.defaultSddcType.empty())
      sddc->sddc_type = ctx.faults.defaultSddcType;
    if (*validateOnly) {
      // A check only: the task is done at once and nothing is created.
      Task t;
      // This task skips start_task and is stored as FINISHED with progress 100, so it does not
      // count as work in progress on any SDDC.
      t.id = new_uuid();
      t.org_id = org;
      t.family = "core";
      t.task_type = "SDDC-VALIDATE";
      t.resource_type = "sddc";
      t.status = "FINISHED";
      t.created = t.updated = t.end = now;
      t.progress_percent = 100;
      s.tasks[t.id] = t;
      // Returning here drops the SDDC built above, so its id and hosts never reach the state.
      return reply_json(res, 201, core_task_record(t, s.user));
    }
    sddc->org_id = org;
    sddc->state = "DEPLOYING";
    sddc->cluster_id = new_uuid();
    sddc->cloud_password = random_password(16);
    sddc->created = sddc->updated = now;
    // Stores a copy under the id made in sddc_from_config. The entry is in place before the task
    // that refers to it starts.
    s.sddcs[sddc->id] = *sddc;
    TaskStart start{
        org,      "core", task_types::kSddcProvision,
        sddc->id, "sddc", {{"sddc_name", sddc->name}, {"num_hosts", sddc->hosts.size()}, {"region", sddc->region}}};
    // start is moved from and must not be used after this call.
    Task& task = start_task(s, ctx.faults, std::move(start), now, ctx.taskSeconds);
    reply_json(res, 201, core_task_record(task, s.user));
  });
}

void list_sddcs(SimContext& ctx, const httplib::Request& req, httplib::Response& res) {
  auto includeDeleted = bool_param(req, "includeDeleted", false);
  if (!includeDeleted) return reply_error(res, req, 400, includeDeleted.error());
  with_state(ctx, [&](SimState& s, SimTime) {
    std::string org = req.matches[1];
    if (!find_org_or_reply(s, org, req, res)) return;
    // Starts as an array so that an organisation without SDDCs gets [] and not null.
    json out = json::array();
    // Only DELETED ones are hidden by default; an SDDC that is still DELETING is listed.
    for (const auto& [id, sddc] : s.sddcs)
      if (sddc.org_id == org && (*includeDeleted || sddc.state != "DELETED"))
        out.push_back(sddc_record(sddc, s.user, ctx.baseUrl));
    reply_json(res, 200, out);
  });
}

void get_sddc(SimContext& ctx, const httplib::Request& req, httplib::Response& res) {
  with_state(ctx, [&](SimState& s, SimTime) {
    std::string org = req.matches[1];
    std::string id = req.matches[2];
    if (!find_org_or_reply(s, org, req, res)) return;
    // A deleted SDDC still reads, in state DELETED.
    auto it = s.sddcs.find(id);
    // An SDDC of another organisation gets the same answer as an unknown id. The end check must
    // come first because the iterator is dereferenced after it.
    if (it == s.sddcs.end() || it->second.org_id != org)
      return reply_error(res, req, 404, "SDDC " + id + " not found in organization " + org + ".");
    const Sddc* shown = &it->second;
    // Asked for only once the SDDC is known to exist, so a read that ends in the 404 above does
    // not touch the faults.
    auto fault = take_sddc_read_fault(ctx.faults, id);
    // The fault can make the read of one SDDC return the record of another. If that other one does
    // not exist, the read fails with a 404 naming it.
    if (fault && !fault->recordOf.empty()) {
      auto other = s.sddcs.find(fault->recordOf);
      if (other == s.sddcs.end())
        return reply_error(res, req, 404, "SDDC " + fault->recordOf + " not found in organization " + org + ".");
      shown = &other->second;
    }
    json record = sddc_record(*shown, s.user, ctx.baseUrl);
    // Changes only the record being sent; the stored SDDC keeps its state. Both faults can
    // combine, giving another SDDC's record with a forced state.
    if (fault && !fault->state.empty()) record["sddc_state"] = fault->state;
    reply_json(res, 200, record);
  });
}

void patch_sddc(SimContext& ctx, const httplib::Request& req, httplib::Response& res) {
  auto body = json_body(req);
  if (!body) return reply_error(res, req, 400, body.error());
  std::string error;
  ObjectReader r(*body, "sddc_patch_request", error);
  std::string name = r.optional_string("name", "");
  // Runs only if the reader found no problem, so a wrong type is reported as such and not as a
  // missing name.
  if (error.empty() && name.empty()) error = "sddc_patch_request.name is required and must not be empty";
  with_state(ctx, [&](SimState& s, SimTime now) {
    Sddc* sddc = find_sddc_or_reply(s, req.matches[1], req.matches[2], req, res);
    if (!sddc) return;
    if (!error.empty()) return reply_error(res, req, 400, error);
    // The name is the only field a PATCH changes, and any state that find_sddc_or_reply lets
    // through is accepted.
    sddc->name = name;
    sddc->updated = now;
    ++sddc->version;
    reply_json(res, 200, sddc_record(*sddc, s.user, ctx.baseUrl));
  });
}

void delete_sddc(SimContext& ctx, const httplib::Request& req, httplib::Response& res) {
  if (auto retain = bool_param(req, "retain_configuration", false); !retain)
    return reply_error(res, req, 400, retain.error());
  with_state(ctx, [&](SimState& s, SimTime now) {
    std::string org = req.matches[1];
    std::string id = req.matches[2];
    if (!find_org_or_reply(s, org, req, res)) return;
    // Looks the SDDC up directly, because the answers below differ from those of a plain lookup.
    auto it = s.sddcs.find(id);
    // The service answers an invalid request, not "not found", for an SDDC
    // that is unknown, deleted or being deleted.
    if (it == s.sddcs.end() || it->second.org_id != org || it->second.state == "DELETED" ||
        it->second.state == "DELETING")
      return reply_error(res, req, 400, "SDDC " + id + " not found or already deleted.");
    // Deleting overrides whatever else runs on the SDDC.
    while (const Task* running = running_task_of_sddc(s, id)) cancel_task(s, s.tasks.at(running->id), now);
    Sddc& sddc = it->second;
    // Built before the state is overwritten, so previous_state holds the state from before the
    // deletion, for example "READY".
    json params = {{"sddc_name", sddc.name}, {"previous_state", sddc.state}};
    sddc.state = "DELETING";
    sddc.updated = now;
    ++sddc.version;
    Task& task =
        start_task(s, ctx.faults, {org, "core", task_types::kSddcDelete, id, "sddc", params}, now, ctx.taskSeconds);
    reply_json(res, 200, core_task_record(task, s.user));
  });
}

// Starts a task that adds or removes hosts, depending on the "action" parameter. The host list is
// not touched here; the task carries the count.
void change_hosts(SimContext& ctx, const httplib::Request& req, httplib::Response& res) {
  auto body = json_body(req);
  if (!body) return reply_error(res, req, 400, body.error());
  std::string error;
  ObjectReader r(*body, "hyx_config", error);
  int64_t count = r.required_int("num_hosts");
  // A request without an action adds hosts.
  std::string action = req.has_param("action") ? req.get_param_value("action") : "add";
  if (error.empty() && count < 1) error = "hyx_config.num_hosts must be at least 1";
  if (error.empty() && action != "add" && action != "remove")
    error = "The action must be add or remove, not \"" + action + "\".";
  with_state(ctx, [&](SimState& s, SimTime now) {
    std::string org = req.matches[1];
    Sddc* sddc = find_sddc_or_reply(s, org, req.matches[2], req, res);
    if (!sddc) return;
    if (!error.empty()) return reply_error(res, req, 400, error);
    if (sddc->state != "READY")
      return reply_error(res, req, 400, "SDDC " + sddc->id + " is " + sddc->state + ", not READY.");
    // A running task of any family blocks the change. Deletion differs, as it cancels such tasks.
    if (const Task* running = running_task_of_sddc(s, sddc->id))
      return reply_error(res, req, 400, "SDDC " + sddc->id + " has a task in progress: " + running->id + ".");
    // Signed, so that the differences below can go negative instead of wrapping. With 14 hosts, 2
    // more are accepted and 3 refused. With 4 hosts, removing 3 leaves one and is accepted, while
    // removing 4 is refused.
    auto nowHosts = static_cast<int64_t>(sddc->hosts.size());
    // Compared without adding: a count near INT64_MAX must not wrap around.
    if (action == "add" && count > kMaxHosts - nowHosts)
      return reply_error(res, req, 400, "An SDDC has at most " + std::to_string(kMaxHosts) + " hosts.");
    if (action == "remove" && nowHosts - count < 1)
      return reply_error(res, req, 400, "An SDDC keeps at least one host.");
    const char* type = action == "add" ? task_types::kHostAdd : task_types::kHostRemove;
    Task& task =
        start_task(s, ctx.faults, {org, "core", type, sddc->id, "sddc", {{"num_hosts", count}, {"sddc_id", sddc->id}}},
                   now, ctx.taskSeconds);
    reply_json(res, 201, core_task_record(task, s.user));
  });
}

}  // namespace

// kSddcs ends before the SDDC id and patterns must match the whole path, so list and single
// requests do not collide. Adding and removing hosts share one POST route, told apart by the
// query.
void add_sddc_routes(httplib::Server& server, SimContext& ctx) {
  server.Post(kSddcs, bind_route(ctx, create_sddc));
  server.Get(kSddcs, bind_route(ctx, list_sddcs));
  server.Get(kSddc, bind_route(ctx, get_sddc));
  server.Patch(kSddc, bind_route(ctx, patch_sddc));
  server.Delete(kSddc, bind_route(ctx, delete_sddc));
  server.Post(std::string(kSddc) + "/hyxs", bind_route(ctx, change_hosts));
}

}  // namespace qelsim
