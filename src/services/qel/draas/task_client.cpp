/*
 * Describes a single read operation on a task and implements the client method that calls it. A
 * task returned by one of the other disaster-recovery clients can be read again here through its
 * organisation and identifier. The table is static and serves the client as well as the two helper
 * functions.
 */
#include "services/qel/draas/task_client.hpp"

#include "services/client/standard_errors.hpp"

namespace qel::services::draas {

using namespace client;  // NOLINT: the description reads as a table

// Built once on first use. The path has no SDDC segment, and the error list has no InvalidRequest
// entry.
const Interface& TaskInterface() {
  static const Interface kInterface{
      .className = "DefaultTaskClient",
      .name = "com.zandor.qel.draas.task",
      .generation = Generation::Qel,
      .operations = {
          {.wireName = "get",
           .httpMethod = "GET",
           .urlTemplate = "/qel/draas/api/orgs/{org}/tasks/{task}",
           .params = {PathParam("org", type::String), PathParam("task", type::String)},
           .output = type::Ref<model::Task>.Build(),
           .errors = {errors::Unauthenticated(401), errors::Unauthorized(403), errors::NotFound(404)}},
      }};
  return kInterface;
}

DefaultTaskClient::DefaultTaskClient(ConnectorPtr connector) : GeneratedClient(TaskInterface(), std::move(connector)) {}

DefaultTaskClient NewDefaultTaskClient(ConnectorPtr connector) { return DefaultTaskClient(std::move(connector)); }

std::expected<model::Task, CallError> DefaultTaskClient::Get(const std::string& org, const std::string& task) {
  // The order follows the params: organisation first, then task.
  return Call<model::Task>("get", org, task);
}

plix::bindings::StructTypePtr taskGetInputType() { return InputTypeOf(TaskInterface(), "get"); }
plix::protocol::OperationRestMetadata taskGetRestMetadata() { return RestMetadataOf(TaskInterface(), "get"); }

}  // namespace qel::services::draas
