/*
 * Fetches an SDDC's site recovery with a client built for each call on the wrapper's current
 * connector and organisation, handing the service's error back unchanged.
 */
#include "qel/draas_find.hpp"

namespace qel {

std::expected<services::draas::model::SiteRecovery, services::client::CallError> getSiteRecovery(
    const ConnectorWrapper& wrapper, const std::string& sddcId) {
  return services::draas::NewDefaultSiteRecoveryClient(wrapper.Connector()).Get(wrapper.OrgID(), sddcId);
}

}  // namespace qel
