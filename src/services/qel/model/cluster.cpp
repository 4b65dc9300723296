/*
 * Implements one binding-type accessor for each record in the header, every one of them a call to
 * StructTypeOf with that record, and then lists the same six records for their descriptors.
 */
#include "services/qel/model/cluster.hpp"

namespace qel::services::model {

bindings::StructTypePtr SddcPublicIpBindingType() { return bindings::StructTypeOf<SddcPublicIp>(); }
bindings::StructTypePtr AwsHyxHostBindingType() { return bindings::StructTypeOf<AwsHyxHost>(); }
bindings::StructTypePtr EntityCapacityBindingType() { return bindings::StructTypeOf<EntityCapacity>(); }
bindings::StructTypePtr AwsKmsInfoBindingType() { return bindings::StructTypeOf<AwsKmsInfo>(); }
bindings::StructTypePtr HyxHostInfoBindingType() { return bindings::StructTypeOf<HyxHostInfo>(); }
bindings::StructTypePtr ClusterBindingType() { return bindings::StructTypeOf<Cluster>(); }

}  // namespace qel::services::model

// These lines mirror the ELSEWHERE lines in the header one for one; a record added to the header
// needs an entry in both lists.
PLIX_RECORD_DESCRIPTORS(qel::services::model::SddcPublicIp);
PLIX_RECORD_DESCRIPTORS(qel::services::model::AwsHyxHost);
PLIX_RECORD_DESCRIPTORS(qel::services::model::EntityCapacity);
PLIX_RECORD_DESCRIPTORS(qel::services::model::AwsKmsInfo);
PLIX_RECORD_DESCRIPTORS(qel::services::model::HyxHostInfo);
PLIX_RECORD_DESCRIPTORS(qel::services::model::Cluster);
