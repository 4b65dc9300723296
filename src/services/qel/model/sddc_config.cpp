/*
 * Implements the accessors for the five request-side records by asking StructTypeOf for each one,
 * and names the same records for their descriptors.
 */
#include "services/qel/model/sddc_config.hpp"

namespace qel::services::model {

bindings::StructTypePtr AccountLinkSddcConfigBindingType() { return bindings::StructTypeOf<AccountLinkSddcConfig>(); }
bindings::StructTypePtr AccountLinkConfigBindingType() { return bindings::StructTypeOf<AccountLinkConfig>(); }
bindings::StructTypePtr AwsSddcConfigBindingType() { return bindings::StructTypeOf<AwsSddcConfig>(); }
bindings::StructTypePtr SddcPatchRequestBindingType() { return bindings::StructTypeOf<SddcPatchRequest>(); }
bindings::StructTypePtr HyxConfigBindingType() { return bindings::StructTypeOf<HyxConfig>(); }

}  // namespace qel::services::model

// Each line has its ELSEWHERE partner in the header, and a new request record needs an accessor as
// well as both lines.
PLIX_RECORD_DESCRIPTORS(qel::services::model::AccountLinkSddcConfig);
PLIX_RECORD_DESCRIPTORS(qel::services::model::AccountLinkConfig);
PLIX_RECORD_DESCRIPTORS(qel::services::model::AwsSddcConfig);
PLIX_RECORD_DESCRIPTORS(qel::services::model::SddcPatchRequest);
PLIX_RECORD_DESCRIPTORS(qel::services::model::HyxConfig);
