/*
 * Describes the two REST operations on the nodes of a site recovery and implements the client on
 * top of that table. Post works on the collection URL, while Delete appends the node to it. Each
 * method passes Call a wire name and its arguments in the order of the params, and both return a
 * task. The constructor and the helper functions at the end share the one static table.
 */
#include "services/qel/draas/site_recovery_wabe_nodes_client.hpp"

#include "services/client/standard_errors.hpp"

namespace qel::services::draas {

using namespace client;  // NOLINT: the description reads as a table

// The node parameter carries two names: "wabe_node" for the binding and "wabeNode" for the
// placeholder in the URL template. The third PathParam argument links them, so renaming the
// placeholder means changing that argument too. The org and sddc parameters need no such argument
// because both names agree.
const Interface& SiteRecoveryWabeNodesInterface() {
  static const Interface kInterface{
      .className = "DefaultSiteRecoveryWabeNodesClient",
      .name = "com.zandor.qel.draas.site_recovery_wabe_nodes",
      .generation = Generation::Qel,
      .operations = {
          {.wireName = "delete",
           .httpMethod = "DELETE",
           .urlTemplate = "/qel/draas/api/orgs/{org}/sddcs/{sddc}/site-recovery/wabe-nodes/{wabeNode}",
           .params = {PathParam("org", type::String), PathParam("sddc", type::String),
                      PathParam("wabe_node", type::String, "wabeNode")},
           .output = type::Ref<model::Task>.Build(),
           .errors = {errors::Unauthenticated(401), errors::InvalidRequest(400), errors::Unauthorized(403),
                      errors::NotFound(404)}},
          {.wireName = "post",
           .httpMethod = "POST",
           .urlTemplate = "/qel/draas/api/orgs/{org}/sddcs/{sddc}/site-recovery/wabe-nodes",
           .params = {PathParam("org", type::String), PathParam("sddc", type::String),
                      BodyParam("provision_wabe_config", type::Opt(type::Ref<model::ProvisionWabeConfig>))},
           .output = type::Ref<model::Task>.Build(),
           .errors = {errors::Unauthenticated(401), errors::InvalidRequest(400), errors::Unauthorized(403),
                      errors::NotFound(404)}},
      }};
  return kInterface;
}

DefaultSiteRecoveryWabeNodesClient::DefaultSiteRecoveryWabeNodesClient(ConnectorPtr connector)
    : GeneratedClient(SiteRecoveryWabeNodesInterface(), std::move(connector)) {}

DefaultSiteRecoveryWabeNodesClient NewDefaultSiteRecoveryWabeNodesClient(ConnectorPtr connector) {
  return DefaultSiteRecoveryWabeNodesClient(std::move(connector));
}

// For "o1", "s1" and "n1" the path ends in orgs/o1/sddcs/s1/site-recovery/wabe-nodes/n1.
std::expected<model::Task, CallError> DefaultSiteRecoveryWabeNodesClient::Delete(const std::string& org,
                                                                                 const std::string& sddc,
                                                                                 const std::string& wabeNode) {
  // All three arguments are strings, so the compiler cannot catch a wrong order; it has to stay
  // org, sddc, node as in the table.
  return Call<model::Task>("delete", org, sddc, wabeNode);
}

// The new node is not named in the request path; the only inputs besides org and sddc are the
// optional configuration.
std::expected<model::Task, CallError> DefaultSiteRecoveryWabeNodesClient::Post(
    const std::string& org, const std::string& sddc,
    const std::optional<model::ProvisionWabeConfig>& provisionWabeConfig) {
  return Call<model::Task>("post", org, sddc, provisionWabeConfig);
}

// These helpers look an operation up by wire name without needing a client or a connector.
plix::bindings::StructTypePtr siteRecoveryWabeNodesDeleteInputType() {
  return InputTypeOf(SiteRecoveryWabeNodesInterface(), "delete");
}
plix::bindings::StructTypePtr siteRecoveryWabeNodesPostInputType() {
  return InputTypeOf(SiteRecoveryWabeNodesInterface(), "post");
}
plix::protocol::OperationRestMetadata siteRecoveryWabeNodesDeleteRestMetadata() {
  return RestMetadataOf(SiteRecoveryWabeNodesInterface(), "delete");
}
plix::protocol::OperationRestMetadata siteRecoveryWabeNodesPostRestMetadata() {
  return RestMetadataOf(SiteRecoveryWabeNodesInterface(), "post");
}

}  // namespace qel::services::draas
