/*
 * Describes and calls the single operation that posts a HyxConfig to one SDDC and gets a Task
 * back. Create passes its arguments to the inherited Call under the wire name "create", and the
 * two free functions find the same table entry by that name, so the request's shape is stated in
 * one place only.
 */
#include "services/qel/orgs/sddcs/hyxs_client.hpp"

#include "services/client/standard_errors.hpp"

namespace qel::services::orgs::sddcs {

using namespace client;  // NOLINT: the description reads as a table

// Success is declared as 201 because the POST creates something. With org "o1" and sddc "s1" the
// template stands for /qel/api/orgs/o1/sddcs/s1/hyxs; the config travels as the body and action in
// the query.
const Interface& HyxsInterface() {
  static const Interface kInterface{.className = "DefaultHyxsClient",
                                    .name = "com.zandor.qel.orgs.sddcs.hyxs",
                                    .generation = Generation::Qel,
                                    .operations = {
                                        {.wireName = "create",
                                         .httpMethod = "POST",
                                         .urlTemplate = "/qel/api/orgs/{org}/sddcs/{sddc}/hyxs",
                                         .successCode = 201,
                                         .params = {PathParam("org", type::String), PathParam("sddc", type::String),
                                                    BodyParam("hyx_config", type::Ref<model::HyxConfig>),
                                                    QueryParam("action", "action", type::Opt(type::String))},
                                         .output = type::Ref<model::Task>.Build(),
                                         .errors = {errors::Unauthenticated(401), errors::InvalidRequest(400),
                                                    errors::Unauthorized(403), errors::NotFound(404)}},
                                    }};
  return kInterface;
}

DefaultHyxsClient::DefaultHyxsClient(ConnectorPtr connector) : GeneratedClient(HyxsInterface(), std::move(connector)) {}

DefaultHyxsClient NewDefaultHyxsClient(ConnectorPtr connector) { return DefaultHyxsClient(std::move(connector)); }

std::expected<model::Task, CallError> DefaultHyxsClient::Create(const std::string& org, const std::string& sddc,
                                                                const model::HyxConfig& hyxConfig,
                                                                std::optional<std::string> action) {
  // The body object comes third, between the path strings and the query value, because the params
  // list has it there. A parameter added to the table needs an argument at the same position here.
  return Call<model::Task>("create", org, sddc, hyxConfig, action);
}

plix::bindings::StructTypePtr hyxsCreateInputType() { return InputTypeOf(HyxsInterface(), "create"); }
plix::protocol::OperationRestMetadata hyxsCreateRestMetadata() { return RestMetadataOf(HyxsInterface(), "create"); }

}  // namespace qel::services::orgs::sddcs
