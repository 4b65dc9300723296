/*
 * Declares a typed client with one method per REST operation, plus free functions that expose the
 * interface description, input types and REST metadata without a client. Results come back as
 * std::expected, so a caller tests for a CallError before using the value.
 */
#pragma once

// Client of the interface
// "com.zandor.qel.orgs.account_link.compatible_subnets": the customer's
// subnets an SDDC can be linked to.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "services/client/generated_client.hpp"
#include "services/client/operation_lookup.hpp"
#include "services/qel/model/account_link.hpp"

namespace qel::services::orgs::account_link {

class DefaultCompatibleSubnetsClient : public client::GeneratedClient {
 public:
  explicit DefaultCompatibleSubnetsClient(client::ConnectorPtr connector);

  // Pass std::nullopt for a filter that is not wanted. An optional bool has three states, so
  // forceRefresh set to false is not the same as leaving it unset.
  std::expected<model::AwsCompatibleSubnets, client::CallError> Get(
      const std::string& org, std::optional<std::string> linkedAccountId, std::optional<std::string> region,
      std::optional<std::string> sddc, std::optional<bool> forceRefresh, std::optional<std::string> instanceType,
      std::optional<std::string> sddcType, std::optional<std::int64_t> numOfHosts);
  std::expected<model::AwsSubnet, client::CallError> Post(const std::string& org);
};

// Takes over the connector handed in and returns the client by value.
DefaultCompatibleSubnetsClient NewDefaultCompatibleSubnetsClient(client::ConnectorPtr connector);

const client::Interface& CompatibleSubnetsInterface();

plix::bindings::StructTypePtr compatibleSubnetsGetInputType();
plix::bindings::StructTypePtr compatibleSubnetsPostInputType();
plix::protocol::OperationRestMetadata compatibleSubnetsGetRestMetadata();
plix::protocol::OperationRestMetadata compatibleSubnetsPostRestMetadata();

}  // namespace qel::services::orgs::account_link
