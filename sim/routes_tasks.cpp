// Tasks of the qel API: "/qel/api/orgs/{org}/tasks[/{task}]". The
// disaster-recovery API's tasks are not visible here.
#include "sim/http_replies.hpp"
#include "sim/records.hpp"
#include "sim/route_lookups.hpp"
#include "sim/routes.hpp"
#include "sim/task_filter.hpp"

namespace qelsim {
namespace {

// Capture 1 is the organisation and capture 2 the task id. Neither group matches a slash, so a
// path with a task id does not also match kTasks.
constexpr const char* kTasks = R"(/qel/api/orgs/([^/]+)/tasks)";
constexpr const char* kTask = R"(/qel/api/orgs/([^/]+)/tasks/([^/]+))";

// On null the error reply is already written, so callers just return. A task of another
// organisation or family gets the same 404 as an unknown id. The pointer leads into s.tasks and
// must not outlive the with_state call.
Task* find_task_or_reply(SimState& s, const httplib::Request& req, httplib::Response& res) {
  std::string org = req.matches[1];
  std::string id = req.matches[2];
  if (!find_org_or_reply(s, org, req, res)) return nullptr;
  auto it = s.tasks.find(id);
  if (it != s.tasks.end() && it->second.org_id == org && it->second.family == "core") return &it->second;
  reply_error(res, req, 404, "Task " + id + " not found.");
  return nullptr;
}

// Any name not tested here yields resource_type, so a new filter member needs its own branch.
std::string member_of(const Task& t, const std::string& member) {
  if (member == "id") return t.id;
  if (member == "status") return t.status;
  if (member == "task_type") return t.task_type;
  if (member == "resource_id") return t.resource_id;
  return t.resource_type;
}

void list_tasks(SimContext& ctx, const httplib::Request& req, httplib::Response& res) {
  auto filter = parse_task_filter(req.get_param_value("$filter"));
  // The filter is checked before the organisation, so a bad filter answers 400 even for an unknown
  // organisation.
  if (!filter) return reply_error(res, req, 400, filter.error());
  with_state(ctx, [&](SimState& s, SimTime) {
    std::string org = req.matches[1];
    if (!find_org_or_reply(s, org, req, res)) return;
    json out = json::array();
    for (const auto& [id, task] : s.tasks) {
      if (task.org_id != org || task.family != "core") continue;
      // All conditions must hold; an empty filter keeps every core task of the organisation.
      bool match = true;
      for (const auto& [member, value] : *filter) match = match && member_of(task, member) == value;
      if (match) out.push_back(core_task_record(task, s.user));
    }
    reply_json(res, 200, out);
  });
}

void get_task(SimContext& ctx, const httplib::Request& req, httplib::Response& res) {
  with_state(ctx, [&](SimState& s, SimTime) {
    if (Task* task = find_task_or_reply(s, req, res)) reply_json(res, 200, core_task_record(*task, s.user));
  });
}

// The only action is "cancel", for a task that still runs.
void update_task(SimContext& ctx, const httplib::Request& req, httplib::Response& res) {
  std::string action = req.get_param_value("action");
  with_state(ctx, [&](SimState& s, SimTime now) {
    Task* task = find_task_or_reply(s, req, res);
    if (!task) return;
    // The task is looked up first, so an unknown task answers 404 whatever the action.
    if (action != "cancel") return reply_error(res, req, 400, "The action must be cancel, not \"" + action + "\".");
    // with_state has already advanced the tasks, so one whose time has just run out counts as
    // ended here.
    if (!task_running(*task))
      return reply_error(res, req, 400, "Task " + task->id + " has already ended (" + task->status + ").");
    cancel_task(s, *task, now);
    reply_json(res, 200, core_task_record(*task, s.user));
  });
}

}  // namespace

void add_task_routes(httplib::Server& server, SimContext& ctx) {
  server.Get(kTasks, bind_route(ctx, list_tasks));
  server.Get(kTask, bind_route(ctx, get_task));
  server.Post(kTask, bind_route(ctx, update_task));
}

}  // namespace qelsim
