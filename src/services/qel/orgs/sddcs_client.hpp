/*
 * Declares a client for SDDCs in which creating and deleting yield a Task, while reading and
 * patching yield the Sddc record. Calls report failure as a CallError inside std::expected, and
 * the free functions describe the same operations without a client.
 */
#pragma once

// Client of the interface "com.zandor.qel.orgs.sddcs": creating, reading,
// listing, renaming and deleting the SDDCs of an organisation.

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "services/client/generated_client.hpp"
#include "services/client/operation_lookup.hpp"
#include "services/qel/model/model.hpp"

namespace qel::services::orgs {

class DefaultSddcsClient : public client::GeneratedClient {
 public:
  explicit DefaultSddcsClient(client::ConnectorPtr connector);

  // The configuration is required and forms the request body; validateOnly goes in the query.
  // Leaving it empty is not the same as passing false.
  std::expected<model::Task, client::CallError> Create(const std::string& org, const model::AwsSddcConfig& sddcConfig,
                                                       std::optional<bool> validateOnly);
  // The three options are independent and may each be empty. force takes text and not a bool,
  // unlike the flag for deleting a connected account.
  std::expected<model::Task, client::CallError> Delete(const std::string& org, const std::string& sddc,
                                                       std::optional<bool> retainConfiguration,
                                                       std::optional<std::string> templateName,
                                                       std::optional<std::string> force);
  std::expected<model::Sddc, client::CallError> Get(const std::string& org, const std::string& sddc);
  // An empty includeDeleted leaves the choice to the service.
  std::expected<std::vector<model::Sddc>, client::CallError> List(const std::string& org,
                                                                  std::optional<bool> includeDeleted);
  // The SDDC is named by the path arguments, and the request object holds only the body.
  std::expected<model::Sddc, client::CallError> Patch(const std::string& org, const std::string& sddc,
                                                      const model::SddcPatchRequest& sddcPatchRequest);
};

DefaultSddcsClient NewDefaultSddcsClient(client::ConnectorPtr connector);

// Returns a reference to one shared, immutable description, so callers need not copy it.
const client::Interface& SddcsInterface();

plix::bindings::StructTypePtr sddcsCreateInputType();
plix::bindings::StructTypePtr sddcsDeleteInputType();
plix::bindings::StructTypePtr sddcsGetInputType();
plix::bindings::StructTypePtr sddcsListInputType();
plix::bindings::StructTypePtr sddcsPatchInputType();
plix::protocol::OperationRestMetadata sddcsCreateRestMetadata();
plix::protocol::OperationRestMetadata sddcsDeleteRestMetadata();
plix::protocol::OperationRestMetadata sddcsGetRestMetadata();
plix::protocol::OperationRestMetadata sddcsListRestMetadata();
plix::protocol::OperationRestMetadata sddcsPatchRestMetadata();

}  // namespace qel::services::orgs
