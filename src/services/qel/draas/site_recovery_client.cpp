/*
 * Describes three REST operations as a table and implements the client as thin calls into it. The
 * operations share one URL template and differ in HTTP method, parameters, output and errors. Each
 * client method hands Call the wire name of its operation, followed by its arguments in the order
 * of that operation's params, and names the matching output record as the template argument. The
 * constructor and the input-type and REST-metadata helpers all read the same static table, so a
 * change there reaches each of them.
 */
#include "services/qel/draas/site_recovery_client.hpp"

#include "services/client/standard_errors.hpp"

namespace qel::services::draas {

using namespace client;  // NOLINT: the description reads as a table

// The table is built on the first call, and C++ makes that initialization thread-safe. The
// returned reference stays valid until static objects are destroyed at program exit. Designated
// initializers must keep the declaration order of the fields they set.
const Interface& SiteRecoveryInterface() {
  static const Interface kInterface{
      .className = "DefaultSiteRecoveryClient",
      .name = "com.zandor.qel.draas.site_recovery",
      .generation = Generation::Qel,
      .operations = {
          {.wireName = "delete",
           .httpMethod = "DELETE",
           .urlTemplate = "/qel/draas/api/orgs/{org}/sddcs/{sddc}/site-recovery",
           .params = {PathParam("org", type::String), PathParam("sddc", type::String),
                      QueryParam("force", "force", type::Opt(type::Boolean)),
                      QueryParam("deactivate_tzm", "deactivate_tzm", type::Opt(type::Boolean))},
           .output = type::Ref<model::Task>.Build(),
           .errors = {errors::Unauthenticated(401), errors::InvalidRequest(400), errors::Unauthorized(403),
                      errors::NotFound(404)}},
          {.wireName = "get",
           .httpMethod = "GET",
           .urlTemplate = "/qel/draas/api/orgs/{org}/sddcs/{sddc}/site-recovery",
           .params = {PathParam("org", type::String), PathParam("sddc", type::String)},
           .output = type::Ref<model::SiteRecovery>.Build(),
           .errors = {errors::Unauthenticated(401), errors::InvalidRequest(400), errors::Unauthorized(403)}},
          {.wireName = "post",
           .httpMethod = "POST",
           .urlTemplate = "/qel/draas/api/orgs/{org}/sddcs/{sddc}/site-recovery",
           .params = {PathParam("org", type::String), PathParam("sddc", type::String),
                      BodyParam("activate_site_recovery_config",
                                type::Opt(type::Ref<model::ActivateSiteRecoveryConfig>))},
           .output = type::Ref<model::Task>.Build(),
           .errors = {errors::Unauthenticated(401), errors::InvalidRequest(400), errors::Unauthorized(403),
                      errors::NotFound(404)}},
      }};
  return kInterface;
}

// The base receives the shared table by way of the function, which guarantees that it is built
// before the base constructor runs, even for a client created during static initialization.
DefaultSiteRecoveryClient::DefaultSiteRecoveryClient(ConnectorPtr connector)
    : GeneratedClient(SiteRecoveryInterface(), std::move(connector)) {}

DefaultSiteRecoveryClient NewDefaultSiteRecoveryClient(ConnectorPtr connector) {
  // The constructor is explicit, so the type is spelled out; the result is built directly in the
  // caller's object without a copy or move.
  return DefaultSiteRecoveryClient(std::move(connector));
}

// With org "o1" and sddc "s1" the path becomes /qel/draas/api/orgs/o1/sddcs/s1/site-recovery;
// force and deactivateTzm are query parameters. The result is a task, not the final state of the
// site recovery.
std::expected<model::Task, CallError> DefaultSiteRecoveryClient::Delete(const std::string& org, const std::string& sddc,
                                                                        std::optional<bool> force,
                                                                        std::optional<bool> deactivateTzm) {
  // Both flags have the same type, so swapping them would still compile; their order must follow
  // the params list.
  return Call<model::Task>("delete", org, sddc, force, deactivateTzm);
}

// The only operation here that yields the record itself instead of a task. Its error list has no
// NotFound entry, unlike those of delete and post.
std::expected<model::SiteRecovery, CallError> DefaultSiteRecoveryClient::Get(const std::string& org,
                                                                             const std::string& sddc) {
  return Call<model::SiteRecovery>("get", org, sddc);
}

std::expected<model::Task, CallError> DefaultSiteRecoveryClient::Post(
    const std::string& org, const std::string& sddc,
    const std::optional<model::ActivateSiteRecoveryConfig>& activateSiteRecoveryConfig) {
  // The optional body is passed on as it is, so a missing configuration stays distinct from one
  // whose suffix is unset.
  return Call<model::Task>("post", org, sddc, activateSiteRecoveryConfig);
}

// The names given to these helpers must equal a wireName in the table; they are plain strings,
// which the compiler does not check.
plix::bindings::StructTypePtr siteRecoveryDeleteInputType() { return InputTypeOf(SiteRecoveryInterface(), "delete"); }
plix::bindings::StructTypePtr siteRecoveryGetInputType() { return InputTypeOf(SiteRecoveryInterface(), "get"); }
plix::bindings::StructTypePtr siteRecoveryPostInputType() { return InputTypeOf(SiteRecoveryInterface(), "post"); }
plix::protocol::OperationRestMetadata siteRecoveryDeleteRestMetadata() {
  return RestMetadataOf(SiteRecoveryInterface(), "delete");
}
plix::protocol::OperationRestMetadata siteRecoveryGetRestMetadata() {
  return RestMetadataOf(SiteRecoveryInterface(), "get");
}
plix::protocol::OperationRestMetadata siteRecoveryPostRestMetadata() {
  return RestMetadataOf(SiteRecoveryInterface(), "post");
}

}  // namespace qel::services::draas
