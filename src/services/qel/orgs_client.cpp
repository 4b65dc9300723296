/*
 * Describes the two read-only operations on organisations and calls them through the inherited
 * Call. The table is the single source for the request paths, result types and declared errors,
 * and both the client and the free lookup functions reach an entry by its wire name.
 */
#include "services/qel/orgs_client.hpp"

#include "services/client/standard_errors.hpp"

namespace qel::services {

using namespace client;  // NOLINT: the description reads as a table

// Only get declares NotFound, as it names one organisation in its path; list has no id that could
// be missing. Built on the first call and reused after that.
const Interface& OrgsInterface() {
  static const Interface kInterface{
      .className = "DefaultOrgsClient",
      .name = "com.zandor.qel.orgs",
      .generation = Generation::Qel,
      .operations = {
          {.wireName = "get",
           .httpMethod = "GET",
           .urlTemplate = "/qel/api/orgs/{org}",
           .params = {PathParam("org", type::String)},
           .output = type::Ref<model::Organization>.Build(),
           .errors = {errors::Unauthenticated(401), errors::Unauthorized(403), errors::NotFound(404)}},
          {.wireName = "list",
           .httpMethod = "GET",
           .urlTemplate = "/qel/api/orgs",
           .params = {},
           .output = type::List(type::Ref<model::Organization>).Build(),
           .errors = {errors::Unauthenticated(401), errors::Unauthorized(403)}},
      }};
  return kInterface;
}

DefaultOrgsClient::DefaultOrgsClient(ConnectorPtr connector) : GeneratedClient(OrgsInterface(), std::move(connector)) {}

DefaultOrgsClient NewDefaultOrgsClient(ConnectorPtr connector) { return DefaultOrgsClient(std::move(connector)); }

std::expected<model::Organization, CallError> DefaultOrgsClient::Get(const std::string& org) {
  return Call<model::Organization>("get", org);
}

std::expected<std::vector<model::Organization>, CallError> DefaultOrgsClient::List() {
  // No arguments follow the wire name because the params list is empty; a parameter added there
  // needs one here.
  return Call<std::vector<model::Organization>>("list");
}

plix::bindings::StructTypePtr orgsGetInputType() { return InputTypeOf(OrgsInterface(), "get"); }
plix::bindings::StructTypePtr orgsListInputType() { return InputTypeOf(OrgsInterface(), "list"); }
plix::protocol::OperationRestMetadata orgsGetRestMetadata() { return RestMetadataOf(OrgsInterface(), "get"); }
plix::protocol::OperationRestMetadata orgsListRestMetadata() { return RestMetadataOf(OrgsInterface(), "list"); }

}  // namespace qel::services
