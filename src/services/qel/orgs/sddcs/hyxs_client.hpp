/*
 * Declares a client with one call that takes the SDDC's path ids, a body object and an optional
 * query value, and reports failure through std::expected.
 */
#pragma once

// Client of the interface "com.zandor.qel.orgs.sddcs.hyxs": adding hosts to
// an SDDC.

#include <expected>
#include <optional>
#include <string>

#include "services/client/generated_client.hpp"
#include "services/client/operation_lookup.hpp"
#include "services/qel/model/sddc_config.hpp"
#include "services/qel/model/task.hpp"

namespace qel::services::orgs::sddcs {

class DefaultHyxsClient : public client::GeneratedClient {
 public:
  explicit DefaultHyxsClient(client::ConnectorPtr connector);

  // The value is a Task record, so success alone does not say that the work behind the task has
  // finished. Check the result before reading it.
  std::expected<model::Task, client::CallError> Create(const std::string& org, const std::string& sddc,
                                                       const model::HyxConfig& hyxConfig,
                                                       std::optional<std::string> action);
};

DefaultHyxsClient NewDefaultHyxsClient(client::ConnectorPtr connector);

const client::Interface& HyxsInterface();

plix::bindings::StructTypePtr hyxsCreateInputType();
plix::protocol::OperationRestMetadata hyxsCreateRestMetadata();

}  // namespace qel::services::orgs::sddcs
