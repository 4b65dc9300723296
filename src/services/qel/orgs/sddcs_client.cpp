/*
 * Maps five operations on an organisation's SDDCs to HTTP requests by means of one static table.
 * Each client method supplies a wire name and its arguments to the inherited Call, with the
 * expected result as the template argument. The free functions take input types and REST metadata
 * from the same entries. Method, table entry and lookups have to agree on the wire name, the
 * parameter order and the result type when an operation changes.
 */
#include "services/qel/orgs/sddcs_client.hpp"

#include "services/client/standard_errors.hpp"

namespace qel::services::orgs {

using namespace client;  // NOLINT: the description reads as a table

// Built once, on first use, and shared by the client constructor and the lookups below. Several
// entries share a URL and differ only by HTTP method: create and list use the collection path,
// while get, delete and patch use the path with {sddc}. In QueryParam the first name is the field
// and the second the name in the query, so validate_only is sent as validateOnly, yet
// retain_configuration and template_name keep their underscores in both.
const Interface& SddcsInterface() {
  static const Interface kInterface{
      .className = "DefaultSddcsClient",
      .name = "com.zandor.qel.orgs.sddcs",
      .generation = Generation::Qel,
      .operations = {
          {.wireName = "create",
           .httpMethod = "POST",
           .urlTemplate = "/qel/api/orgs/{org}/sddcs",
           .successCode = 201,
           .params = {PathParam("org", type::String), BodyParam("sddc_config", type::Ref<model::AwsSddcConfig>),
                      QueryParam("validate_only", "validateOnly", type::Opt(type::Boolean))},
           .output = type::Ref<model::Task>.Build(),
           .errors = {errors::Unauthenticated(401), errors::Unauthorized(403)}},
          {.wireName = "delete",
           .httpMethod = "DELETE",
           .urlTemplate = "/qel/api/orgs/{org}/sddcs/{sddc}",
           .params = {PathParam("org", type::String), PathParam("sddc", type::String),
                      QueryParam("retain_configuration", "retain_configuration", type::Opt(type::Boolean)),
                      QueryParam("template_name", "template_name", type::Opt(type::String)),
                      QueryParam("force", "force", type::Opt(type::String))},
           .output = type::Ref<model::Task>.Build(),
           .errors = {errors::Unauthenticated(401), errors::InvalidRequest(400), errors::Unauthorized(403),
                      errors::NotFound(404)}},
          {.wireName = "get",
           .httpMethod = "GET",
           .urlTemplate = "/qel/api/orgs/{org}/sddcs/{sddc}",
           .params = {PathParam("org", type::String), PathParam("sddc", type::String)},
           .output = type::Ref<model::Sddc>.Build(),
           .errors = {errors::Unauthenticated(401), errors::Unauthorized(403), errors::NotFound(404)}},
          {.wireName = "list",
           .httpMethod = "GET",
           .urlTemplate = "/qel/api/orgs/{org}/sddcs",
           .params = {PathParam("org", type::String),
                      QueryParam("include_deleted", "includeDeleted", type::Opt(type::Boolean))},
           .output = type::List(type::Ref<model::Sddc>).Build(),
           .errors = {errors::Unauthenticated(401), errors::Unauthorized(403)}},
          {.wireName = "patch",
           .httpMethod = "PATCH",
           .urlTemplate = "/qel/api/orgs/{org}/sddcs/{sddc}",
           .params = {PathParam("org", type::String), PathParam("sddc", type::String),
                      BodyParam("sddc_patch_request", type::Ref<model::SddcPatchRequest>)},
           .output = type::Ref<model::Sddc>.Build(),
           .errors = {errors::Unauthenticated(401), errors::InvalidRequest(400), errors::Unauthorized(403),
                      errors::NotFound(404)}},
      }};
  return kInterface;
}

// The description comes from the function and not from a namespace-scope object, so a client built
// during static initialisation still finds it complete.
DefaultSddcsClient::DefaultSddcsClient(ConnectorPtr connector)
    : GeneratedClient(SddcsInterface(), std::move(connector)) {}

DefaultSddcsClient NewDefaultSddcsClient(ConnectorPtr connector) { return DefaultSddcsClient(std::move(connector)); }

std::expected<model::Task, CallError> DefaultSddcsClient::Create(const std::string& org,
                                                                 const model::AwsSddcConfig& sddcConfig,
                                                                 std::optional<bool> validateOnly) {
  // The result type must match the table's output, a Task and not an Sddc. The config is the body
  // and sits between the path id and the query flag.
  return Call<model::Task>("create", org, sddcConfig, validateOnly);
}

std::expected<model::Task, CallError> DefaultSddcsClient::Delete(const std::string& org, const std::string& sddc,
                                                                 std::optional<bool> retainConfiguration,
                                                                 std::optional<std::string> templateName,
                                                                 std::optional<std::string> force) {
  // Five arguments in table order. templateName and force have the same type and stand side by
  // side, so swapping them would compile and send each value under the other's name. An empty
  // optional still has to be passed to keep the later positions right.
  return Call<model::Task>("delete", org, sddc, retainConfiguration, templateName, force);
}

std::expected<model::Sddc, CallError> DefaultSddcsClient::Get(const std::string& org, const std::string& sddc) {
  // Both values fill the path, so neither is optional and there is no query or body.
  return Call<model::Sddc>("get", org, sddc);
}

std::expected<std::vector<model::Sddc>, CallError> DefaultSddcsClient::List(const std::string& org,
                                                                            std::optional<bool> includeDeleted) {
  // Shares its path with create. The vector matches the List output type, and an empty vector is a
  // success, not an error.
  return Call<std::vector<model::Sddc>>("list", org, includeDeleted);
}

std::expected<model::Sddc, CallError> DefaultSddcsClient::Patch(const std::string& org, const std::string& sddc,
                                                                const model::SddcPatchRequest& sddcPatchRequest) {
  // Unlike create and delete, this yields the Sddc itself and not a Task, so there is no task id
  // to follow afterwards.
  return Call<model::Sddc>("patch", org, sddc, sddcPatchRequest);
}

// These lookups go by wire name, not by position in the table, so entries may be reordered without
// touching them.
plix::bindings::StructTypePtr sddcsCreateInputType() { return InputTypeOf(SddcsInterface(), "create"); }
plix::bindings::StructTypePtr sddcsDeleteInputType() { return InputTypeOf(SddcsInterface(), "delete"); }
plix::bindings::StructTypePtr sddcsGetInputType() { return InputTypeOf(SddcsInterface(), "get"); }
plix::bindings::StructTypePtr sddcsListInputType() { return InputTypeOf(SddcsInterface(), "list"); }
plix::bindings::StructTypePtr sddcsPatchInputType() { return InputTypeOf(SddcsInterface(), "patch"); }
// The REST metadata is taken from the same entries as the input types, so a changed URL or
// parameter is edited in the table alone.
plix::protocol::OperationRestMetadata sddcsCreateRestMetadata() { return RestMetadataOf(SddcsInterface(), "create"); }
plix::protocol::OperationRestMetadata sddcsDeleteRestMetadata() { return RestMetadataOf(SddcsInterface(), "delete"); }
plix::protocol::OperationRestMetadata sddcsGetRestMetadata() { return RestMetadataOf(SddcsInterface(), "get"); }
plix::protocol::OperationRestMetadata sddcsListRestMetadata() { return RestMetadataOf(SddcsInterface(), "list"); }
plix::protocol::OperationRestMetadata sddcsPatchRestMetadata() { return RestMetadataOf(SddcsInterface(), "patch"); }

}  // namespace qel::services::orgs
