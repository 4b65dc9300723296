/*
 * Describes three operations on an organisation's tasks and calls them by wire name through the
 * inherited Call. Reading and updating address one task by the same URL and are told apart by the
 * HTTP method, GET or POST, while listing uses the shorter collection path. The free functions
 * look up the same table for input types and REST metadata, without a connector.
 */
#include "services/qel/orgs/tasks_client.hpp"

#include "services/client/standard_errors.hpp"

namespace qel::services::orgs {

using namespace client;  // NOLINT: the description reads as a table

// The filter field is sent under the query name $filter, so the dollar sign belongs to the wire
// name and not to the C++ parameter. The POST of update sets no successCode, unlike the create
// operations that declare 201, because it acts on a task that already exists.
const Interface& TasksInterface() {
  static const Interface kInterface{
      .className = "DefaultTasksClient",
      .name = "com.zandor.qel.orgs.tasks",
      .generation = Generation::Qel,
      .operations = {
          {.wireName = "get",
           .httpMethod = "GET",
           .urlTemplate = "/qel/api/orgs/{org}/tasks/{task}",
           .params = {PathParam("org", type::String), PathParam("task", type::String)},
           .output = type::Ref<model::Task>.Build(),
           .errors = {errors::Unauthenticated(401), errors::Unauthorized(403), errors::NotFound(404)}},
          {.wireName = "list",
           .httpMethod = "GET",
           .urlTemplate = "/qel/api/orgs/{org}/tasks",
           .params = {PathParam("org", type::String), QueryParam("filter", "$filter", type::Opt(type::String))},
           .output = type::List(type::Ref<model::Task>).Build(),
           .errors = {errors::Unauthenticated(401), errors::Unauthorized(403)}},
          {.wireName = "update",
           .httpMethod = "POST",
           .urlTemplate = "/qel/api/orgs/{org}/tasks/{task}",
           .params = {PathParam("org", type::String), PathParam("task", type::String),
                      QueryParam("action", "action", type::Opt(type::String))},
           .output = type::Ref<model::Task>.Build(),
           .errors = {errors::Unauthenticated(401), errors::InvalidRequest(400), errors::Unauthorized(403),
                      errors::NotFound(404)}},
      }};
  return kInterface;
}

DefaultTasksClient::DefaultTasksClient(ConnectorPtr connector)
    : GeneratedClient(TasksInterface(), std::move(connector)) {}

DefaultTasksClient NewDefaultTasksClient(ConnectorPtr connector) { return DefaultTasksClient(std::move(connector)); }

// The task id is the second path value, after the organisation that owns it.
std::expected<model::Task, CallError> DefaultTasksClient::Get(const std::string& org, const std::string& task) {
  return Call<model::Task>("get", org, task);
}

std::expected<std::vector<model::Task>, CallError> DefaultTasksClient::List(const std::string& org,
                                                                            std::optional<std::string> filter) {
  // The filter is handed on as text with no check of its syntax here; a malformed one shows up
  // only in the result of the call.
  return Call<std::vector<model::Task>>("list", org, filter);
}

std::expected<model::Task, CallError> DefaultTasksClient::Update(const std::string& org, const std::string& task,
                                                                 std::optional<std::string> action) {
  // There is no body: the action goes in the query of the POST. Since task and action are both
  // text, their order has to follow the params list.
  return Call<model::Task>("update", org, task, action);
}

// The strings must equal the wireName values above; nothing else links these functions to their
// operations.
plix::bindings::StructTypePtr tasksGetInputType() { return InputTypeOf(TasksInterface(), "get"); }
plix::bindings::StructTypePtr tasksListInputType() { return InputTypeOf(TasksInterface(), "list"); }
plix::bindings::StructTypePtr tasksUpdateInputType() { return InputTypeOf(TasksInterface(), "update"); }
plix::protocol::OperationRestMetadata tasksGetRestMetadata() { return RestMetadataOf(TasksInterface(), "get"); }
plix::protocol::OperationRestMetadata tasksListRestMetadata() { return RestMetadataOf(TasksInterface(), "list"); }
plix::protocol::OperationRestMetadata tasksUpdateRestMetadata() { return RestMetadataOf(TasksInterface(), "update"); }

}  // namespace qel::services::orgs
