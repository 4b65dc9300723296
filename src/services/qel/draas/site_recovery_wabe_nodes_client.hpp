/*
 * Offers a typed client that adds a node to the site recovery of an SDDC or removes one. Both
 * calls return a task instead of a node, and errors arrive as a CallError in the std::expected
 * result.
 */
#pragma once

// Client of the interface "com.zandor.qel.draas.site_recovery_wabe_nodes":
// adding and removing recovery-manager nodes.

#include <expected>
#include <optional>
#include <string>

#include "services/client/generated_client.hpp"
#include "services/client/operation_lookup.hpp"
#include "services/qel/draas/model/site_recovery.hpp"
#include "services/qel/draas/model/task.hpp"

namespace qel::services::draas {

class DefaultSiteRecoveryWabeNodesClient : public client::GeneratedClient {
 public:
  explicit DefaultSiteRecoveryWabeNodesClient(client::ConnectorPtr connector);

  // The node is required, unlike the configuration in Post, because it forms the last segment of
  // the URL.
  std::expected<model::Task, client::CallError> Delete(const std::string& org, const std::string& sddc,
                                                       const std::string& wabeNode);
  std::expected<model::Task, client::CallError> Post(
      const std::string& org, const std::string& sddc,
      const std::optional<model::ProvisionWabeConfig>& provisionWabeConfig);
};

DefaultSiteRecoveryWabeNodesClient NewDefaultSiteRecoveryWabeNodesClient(client::ConnectorPtr connector);

// Refers to a single shared description, so callers should keep a reference and need not copy it.
const client::Interface& SiteRecoveryWabeNodesInterface();

plix::bindings::StructTypePtr siteRecoveryWabeNodesDeleteInputType();
plix::bindings::StructTypePtr siteRecoveryWabeNodesPostInputType();
plix::protocol::OperationRestMetadata siteRecoveryWabeNodesDeleteRestMetadata();
plix::protocol::OperationRestMetadata siteRecoveryWabeNodesPostRestMetadata();

}  // namespace qel::services::draas
