/*
 * Defines the accessors that hand out the struct binding types of the site-recovery records, and
 * issues the descriptor macro for each of those four records. The macro lines pair with the
 * ELSEWHERE lines in the header.
 */
#include "services/qel/draas/model/site_recovery.hpp"

namespace qel::services::draas::model {

bindings::StructTypePtr SiteRecoveryNodeBindingType() { return bindings::StructTypeOf<SiteRecoveryNode>(); }
bindings::StructTypePtr SiteRecoveryBindingType() { return bindings::StructTypeOf<SiteRecovery>(); }
bindings::StructTypePtr ActivateSiteRecoveryConfigBindingType() {
  return bindings::StructTypeOf<ActivateSiteRecoveryConfig>();
}
bindings::StructTypePtr ProvisionWabeConfigBindingType() { return bindings::StructTypeOf<ProvisionWabeConfig>(); }

}  // namespace qel::services::draas::model

// These stand at global scope with fully qualified names, after the namespace has closed.
PLIX_RECORD_DESCRIPTORS(qel::services::draas::model::SiteRecoveryNode);
PLIX_RECORD_DESCRIPTORS(qel::services::draas::model::SiteRecovery);
PLIX_RECORD_DESCRIPTORS(qel::services::draas::model::ActivateSiteRecoveryConfig);
PLIX_RECORD_DESCRIPTORS(qel::services::draas::model::ProvisionWabeConfig);
