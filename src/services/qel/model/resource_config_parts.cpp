/*
 * Provides the accessors for the six small configuration records and the descriptor lines that go
 * with them. None of the functions does more than ask StructTypeOf for its record.
 */
#include "services/qel/model/resource_config_parts.hpp"

namespace qel::services::model {

bindings::StructTypePtr KmsVpcEndpointBindingType() { return bindings::StructTypeOf<KmsVpcEndpoint>(); }
bindings::StructTypePtr ZbanEncryptionConfigBindingType() { return bindings::StructTypeOf<ZbanEncryptionConfig>(); }
bindings::StructTypePtr SddcLinkConfigBindingType() { return bindings::StructTypeOf<SddcLinkConfig>(); }
bindings::StructTypePtr EniInfoBindingType() { return bindings::StructTypeOf<EniInfo>(); }
bindings::StructTypePtr PopAgentXeniConnectionBindingType() { return bindings::StructTypeOf<PopAgentXeniConnection>(); }
bindings::StructTypePtr GrixtAddonsBindingType() { return bindings::StructTypeOf<GrixtAddons>(); }

}  // namespace qel::services::model

// Same records in the same order as in the header, which makes a missing entry easy to spot. The
// names are fully qualified because the lines stand outside the namespace.
PLIX_RECORD_DESCRIPTORS(qel::services::model::KmsVpcEndpoint);
PLIX_RECORD_DESCRIPTORS(qel::services::model::ZbanEncryptionConfig);
PLIX_RECORD_DESCRIPTORS(qel::services::model::SddcLinkConfig);
PLIX_RECORD_DESCRIPTORS(qel::services::model::EniInfo);
PLIX_RECORD_DESCRIPTORS(qel::services::model::PopAgentXeniConnection);
PLIX_RECORD_DESCRIPTORS(qel::services::model::GrixtAddons);
