/*
 * Declares a client to read, list and act on tasks, such as those that creating or deleting an
 * SDDC returns. Failures arrive as a CallError in std::expected, and the free functions describe
 * the operations without a client.
 */
#pragma once

// Client of the interface "com.zandor.qel.orgs.tasks": the long-running
// tasks of an organisation.

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "services/client/generated_client.hpp"
#include "services/client/operation_lookup.hpp"
#include "services/qel/model/task.hpp"

namespace qel::services::orgs {

class DefaultTasksClient : public client::GeneratedClient {
 public:
  explicit DefaultTasksClient(client::ConnectorPtr connector);

  std::expected<model::Task, client::CallError> Get(const std::string& org, const std::string& task);
  // An empty filter means that no filter parameter is given, not a filter that matches nothing.
  std::expected<std::vector<model::Task>, client::CallError> List(const std::string& org,
                                                                  std::optional<std::string> filter);
  // Returns a Task record like Get, so a caller can read the state the service reported without a
  // second request.
  std::expected<model::Task, client::CallError> Update(const std::string& org, const std::string& task,
                                                       std::optional<std::string> action);
};

DefaultTasksClient NewDefaultTasksClient(client::ConnectorPtr connector);

const client::Interface& TasksInterface();

plix::bindings::StructTypePtr tasksGetInputType();
plix::bindings::StructTypePtr tasksListInputType();
plix::bindings::StructTypePtr tasksUpdateInputType();
plix::protocol::OperationRestMetadata tasksGetRestMetadata();
plix::protocol::OperationRestMetadata tasksListRestMetadata();
plix::protocol::OperationRestMetadata tasksUpdateRestMetadata();

}  // namespace qel::services::orgs
