/*
 * Describes two REST operations as data and builds the client on that description.
 * CompatibleSubnetsInterface() holds the table of methods, URL templates, parameters, result types
 * and errors. Get and Post only pass an operation name and their arguments to Call of the base
 * class, and the free functions at the end look up the same table by the same names. A renamed
 * operation must therefore be changed in the table and in each of those strings.
 */
#include "services/qel/orgs/account_link/compatible_subnets_client.hpp"

#include "services/client/standard_errors.hpp"

namespace qel::services::orgs::account_link {

using namespace client;  // NOLINT: the description reads as a table

// The table is a function-local static: it is built on the first call, with thread-safe
// initialization, and the returned reference stays valid until static objects are destroyed at
// exit. Both operations share one URL and differ by HTTP method.
const Interface& CompatibleSubnetsInterface() {
  static const Interface kInterface{
      .className = "DefaultCompatibleSubnetsClient",
      .name = "com.zandor.qel.orgs.account_link.compatible_subnets",
      .generation = Generation::Qel,
      .operations = {
          {.wireName = "get",
           .httpMethod = "GET",
           .urlTemplate = "/qel/api/orgs/{org}/account-link/compatible-subnets",
           .params = {PathParam("org", type::String),
                      QueryParam("linked_account_id", "linkedAccountId", type::Opt(type::String)),
                      QueryParam("region", "region", type::Opt(type::String)),
                      QueryParam("sddc", "sddc", type::Opt(type::String)),
                      QueryParam("force_refresh", "forceRefresh", type::Opt(type::Boolean)),
                      QueryParam("instance_type", "instanceType", type::Opt(type::String)),
                      QueryParam("sddc_type", "sddcType", type::Opt(type::String)),
                      QueryParam("num_of_hosts", "numOfHosts", type::Opt(type::Integer))},
           .output = type::Ref<model::AwsCompatibleSubnets>.Build(),
           .errors = {errors::Unauthenticated(401), errors::Unauthorized(403)}},
          {.wireName = "post",
           .httpMethod = "POST",
           .urlTemplate = "/qel/api/orgs/{org}/account-link/compatible-subnets",
           .params = {PathParam("org", type::String)},
           .output = type::Ref<model::AwsSubnet>.Build(),
           .errors = {errors::Unauthenticated(401), errors::Unauthorized(403)}},
      }};
  return kInterface;
}

// Every client refers to the same shared table; only the connector is specific to the instance.
DefaultCompatibleSubnetsClient::DefaultCompatibleSubnetsClient(ConnectorPtr connector)
    : GeneratedClient(CompatibleSubnetsInterface(), std::move(connector)) {}

DefaultCompatibleSubnetsClient NewDefaultCompatibleSubnetsClient(ConnectorPtr connector) {
  return DefaultCompatibleSubnetsClient(std::move(connector));
}

std::expected<model::AwsCompatibleSubnets, CallError> DefaultCompatibleSubnetsClient::Get(
    const std::string& org, std::optional<std::string> linkedAccountId, std::optional<std::string> region,
    std::optional<std::string> sddc, std::optional<bool> forceRefresh, std::optional<std::string> instanceType,
    std::optional<std::string> sddcType, std::optional<std::int64_t> numOfHosts) {
  // Arguments carry no names, so their order must match .params of "get": org for the path, then
  // the seven query parameters. Five of those are optional strings, so swapping region and sddc,
  // for instance, would compile and send each value under the other's name.
  return Call<model::AwsCompatibleSubnets>("get", org, linkedAccountId, region, sddc, forceRefresh, instanceType,
                                           sddcType, numOfHosts);
}

std::expected<model::AwsSubnet, CallError> DefaultCompatibleSubnetsClient::Post(const std::string& org) {
  // The organisation is the sole input declared for "post", and the result is one AwsSubnet, not
  // the AwsCompatibleSubnets of "get".
  return Call<model::AwsSubnet>("post", org);
}

// This and the next three functions need no client or connector, as they read only the static
// table.
plix::bindings::StructTypePtr compatibleSubnetsGetInputType() {
  return InputTypeOf(CompatibleSubnetsInterface(), "get");
}
plix::bindings::StructTypePtr compatibleSubnetsPostInputType() {
  return InputTypeOf(CompatibleSubnetsInterface(), "post");
}
plix::protocol::OperationRestMetadata compatibleSubnetsGetRestMetadata() {
  return RestMetadataOf(CompatibleSubnetsInterface(), "get");
}
plix::protocol::OperationRestMetadata compatibleSubnetsPostRestMetadata() {
  return RestMetadataOf(CompatibleSubnetsInterface(), "post");
}

}  // namespace qel::services::orgs::account_link
