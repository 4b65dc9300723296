/*
 * Offers a typed client for site recovery on one SDDC, addressed by organisation and SDDC. Delete
 * and Post return a task describing the started work, while Get returns the current record.
 * Failures come back as a CallError inside std::expected, so test the result before using its
 * value.
 */
#pragma once

// Client of the interface "com.zandor.qel.draas.site_recovery": activating,
// reading and deactivating site recovery on an SDDC.

#include <expected>
#include <optional>
#include <string>

#include "services/client/generated_client.hpp"
#include "services/client/operation_lookup.hpp"
#include "services/qel/draas/model/site_recovery.hpp"
#include "services/qel/draas/model/task.hpp"

namespace qel::services::draas {

class DefaultSiteRecoveryClient : public client::GeneratedClient {
 public:
  explicit DefaultSiteRecoveryClient(client::ConnectorPtr connector);

  // An empty flag and an explicit false are different values here; pass std::nullopt to leave a
  // flag unspecified.
  std::expected<model::Task, client::CallError> Delete(const std::string& org, const std::string& sddc,
                                                       std::optional<bool> force, std::optional<bool> deactivateTzm);
  std::expected<model::SiteRecovery, client::CallError> Get(const std::string& org, const std::string& sddc);
  std::expected<model::Task, client::CallError> Post(
      const std::string& org, const std::string& sddc,
      const std::optional<model::ActivateSiteRecoveryConfig>& activateSiteRecoveryConfig);
};

// Takes the connector by value, so a caller that no longer needs its own handle can move it in.
DefaultSiteRecoveryClient NewDefaultSiteRecoveryClient(client::ConnectorPtr connector);

const client::Interface& SiteRecoveryInterface();

plix::bindings::StructTypePtr siteRecoveryDeleteInputType();
plix::bindings::StructTypePtr siteRecoveryGetInputType();
plix::bindings::StructTypePtr siteRecoveryPostInputType();
plix::protocol::OperationRestMetadata siteRecoveryDeleteRestMetadata();
plix::protocol::OperationRestMetadata siteRecoveryGetRestMetadata();
plix::protocol::OperationRestMetadata siteRecoveryPostRestMetadata();

}  // namespace qel::services::draas
