// The disaster-recovery service's finders: the look-ups that more than one
// resource makes, kept beside them rather than in one of their headers.
#pragma once

#include <expected>
#include <string>

#include "qel/clientconnector.hpp"
#include "services/client/call_error.hpp"
#include "services/qel/draas/site_recovery_client.hpp"

namespace qel {

// The site recovery of SDDC `sddcId` in the wrapper's organisation, with
// its nodes; not found while site recovery is off.
std::expected<services::draas::model::SiteRecovery, services::client::CallError> getSiteRecovery(
    const ConnectorWrapper& wrapper, const std::string& sddcId);

}  // namespace qel
