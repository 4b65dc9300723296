#pragma once

// Client of the interface "com.zandor.qel.draas.task": the tasks that
// disaster-recovery changes start. Tasks are addressed by organisation and
// task identifier only.

#include <expected>
#include <string>

#include "services/client/generated_client.hpp"
#include "services/client/operation_lookup.hpp"
#include "services/qel/draas/model/task.hpp"

namespace qel::services::draas {

class DefaultTaskClient : public client::GeneratedClient {
 public:
  explicit DefaultTaskClient(client::ConnectorPtr connector);

  std::expected<model::Task, client::CallError> Get(const std::string& org, const std::string& task);
};

DefaultTaskClient NewDefaultTaskClient(client::ConnectorPtr connector);

const client::Interface& TaskInterface();

plix::bindings::StructTypePtr taskGetInputType();
plix::protocol::OperationRestMetadata taskGetRestMetadata();

}  // namespace qel::services::draas
