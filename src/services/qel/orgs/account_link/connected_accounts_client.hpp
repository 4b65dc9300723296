/*
 * Declares a client whose calls yield either a model value or a CallError, beside free functions
 * that give the interface description and each operation's input type and REST metadata without a
 * client.
 */
#pragma once

// Client of the interface
// "com.zandor.qel.orgs.account_link.connected_accounts": the customer's AWS
// accounts connected to an organisation.

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "services/client/generated_client.hpp"
#include "services/client/operation_lookup.hpp"
#include "services/qel/model/account_link.hpp"

namespace qel::services::orgs::account_link {

class DefaultConnectedAccountsClient : public client::GeneratedClient {
 public:
  explicit DefaultConnectedAccountsClient(client::ConnectorPtr connector);

  // On success this carries an account record, not an empty result. An empty flag means the
  // parameter was not given, which is distinct from passing false.
  std::expected<model::AwsCustomerConnectedAccount, client::CallError> Delete(
      const std::string& org, const std::string& linkedAccountPathId, std::optional<bool> forceEvenWhenSddcPresent);
  // Despite its name this returns a collection; provider is optional and may be left empty.
  std::expected<std::vector<model::AwsCustomerConnectedAccount>, client::CallError> Get(
      const std::string& org, std::optional<std::string> provider);
};

DefaultConnectedAccountsClient NewDefaultConnectedAccountsClient(client::ConnectorPtr connector);

const client::Interface& ConnectedAccountsInterface();

plix::bindings::StructTypePtr connectedAccountsDeleteInputType();
plix::bindings::StructTypePtr connectedAccountsGetInputType();
plix::protocol::OperationRestMetadata connectedAccountsDeleteRestMetadata();
plix::protocol::OperationRestMetadata connectedAccountsGetRestMetadata();

}  // namespace qel::services::orgs::account_link
