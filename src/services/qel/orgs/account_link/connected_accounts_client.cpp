/*
 * Describes two REST operations on an organisation's connected accounts in one table and sends
 * typed calls through it. A client method names its operation by wire name and hands its arguments
 * to the inherited Call. The free functions look up the same table for an operation's input type
 * and REST metadata, so they need neither a client nor a connector. The wire name strings tie
 * these together: a renamed operation has to change in the table and in each lookup.
 */
#include "services/qel/orgs/account_link/connected_accounts_client.hpp"

#include "services/client/standard_errors.hpp"

namespace qel::services::orgs::account_link {

using namespace client;  // NOLINT: the description reads as a table

// The local static is built on the first call, once even if threads race, so the constructor can
// rely on it whatever the initialisation order of other translation units. The third argument of
// the path id must match the {linkedAccountPathId} placeholder, because the field name itself has
// underscores.
const Interface& ConnectedAccountsInterface() {
  static const Interface kInterface{
      .className = "DefaultConnectedAccountsClient",
      .name = "com.zandor.qel.orgs.account_link.connected_accounts",
      .generation = Generation::Qel,
      .operations = {
          {.wireName = "delete",
           .httpMethod = "DELETE",
           .urlTemplate = "/qel/api/orgs/{org}/account-link/connected-accounts/{linkedAccountPathId}",
           .params = {PathParam("org", type::String),
                      PathParam("linked_account_path_id", type::String, "linkedAccountPathId"),
                      QueryParam("force_even_when_sddc_present", "forceEvenWhenSddcPresent", type::Opt(type::Boolean))},
           .output = type::Ref<model::AwsCustomerConnectedAccount>.Build(),
           .errors = {errors::Unauthenticated(401), errors::InvalidRequest(400), errors::Unauthorized(403)}},
          {.wireName = "get",
           .httpMethod = "GET",
           .urlTemplate = "/qel/api/orgs/{org}/account-link/connected-accounts",
           .params = {PathParam("org", type::String), QueryParam("provider", "provider", type::Opt(type::String))},
           .output = type::List(type::Ref<model::AwsCustomerConnectedAccount>).Build(),
           .errors = {errors::Unauthenticated(401), errors::Unauthorized(403)}},
      }};
  return kInterface;
}

DefaultConnectedAccountsClient::DefaultConnectedAccountsClient(ConnectorPtr connector)
    : GeneratedClient(ConnectedAccountsInterface(), std::move(connector)) {}

DefaultConnectedAccountsClient NewDefaultConnectedAccountsClient(ConnectorPtr connector) {
  return DefaultConnectedAccountsClient(std::move(connector));
}

std::expected<model::AwsCustomerConnectedAccount, CallError> DefaultConnectedAccountsClient::Delete(
    const std::string& org, const std::string& linkedAccountPathId, std::optional<bool> forceEvenWhenSddcPresent) {
  // Arguments go in the order of the params list. Both ids are strings, so swapping them would
  // still compile.
  return Call<model::AwsCustomerConnectedAccount>("delete", org, linkedAccountPathId, forceEvenWhenSddcPresent);
}

std::expected<std::vector<model::AwsCustomerConnectedAccount>, CallError> DefaultConnectedAccountsClient::Get(
    const std::string& org, std::optional<std::string> provider) {
  // No account id is in the path, so the answer is a list and the vector here matches the List
  // output type.
  return Call<std::vector<model::AwsCustomerConnectedAccount>>("get", org, provider);
}

plix::bindings::StructTypePtr connectedAccountsDeleteInputType() {
  return InputTypeOf(ConnectedAccountsInterface(), "delete");
}
plix::bindings::StructTypePtr connectedAccountsGetInputType() {
  return InputTypeOf(ConnectedAccountsInterface(), "get");
}
plix::protocol::OperationRestMetadata connectedAccountsDeleteRestMetadata() {
  return RestMetadataOf(ConnectedAccountsInterface(), "delete");
}
plix::protocol::OperationRestMetadata connectedAccountsGetRestMetadata() {
  return RestMetadataOf(ConnectedAccountsInterface(), "get");
}

}  // namespace qel::services::orgs::account_link
