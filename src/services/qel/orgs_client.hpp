/*
 * Declares a client that reads one organisation by id or lists them; the ids it deals with are the
 * org argument that the clients for SDDCs and tasks expect.
 */
#pragma once

// Client of the interface "com.zandor.qel.orgs": the organisations the
// caller belongs to.

#include <expected>
#include <string>
#include <vector>

#include "services/client/generated_client.hpp"
#include "services/client/operation_lookup.hpp"
#include "services/qel/model/organization.hpp"

namespace qel::services {

class DefaultOrgsClient : public client::GeneratedClient {
 public:
  explicit DefaultOrgsClient(client::ConnectorPtr connector);

  std::expected<model::Organization, client::CallError> Get(const std::string& org);
  // Takes no organisation id, so it can be called before any id is known.
  std::expected<std::vector<model::Organization>, client::CallError> List();
};

DefaultOrgsClient NewDefaultOrgsClient(client::ConnectorPtr connector);

const client::Interface& OrgsInterface();

plix::bindings::StructTypePtr orgsGetInputType();
plix::bindings::StructTypePtr orgsListInputType();
plix::protocol::OperationRestMetadata orgsGetRestMetadata();
plix::protocol::OperationRestMetadata orgsListRestMetadata();

}  // namespace qel::services
