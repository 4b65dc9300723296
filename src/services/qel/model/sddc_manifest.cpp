/*
 * Defines the out-of-line half of the manifest records: one accessor per record, which asks
 * bindings::StructTypeOf for its binding type, and one descriptor macro per record. The field
 * tables themselves are the kRecord constants in the header.
 */
#include "services/qel/model/sddc_manifest.hpp"

namespace qel::services::model {

bindings::StructTypePtr VorlBundleBindingType() { return bindings::StructTypeOf<VorlBundle>(); }
bindings::StructTypePtr PopAmiInfoBindingType() { return bindings::StructTypeOf<PopAmiInfo>(); }
bindings::StructTypePtr PopServiceInfoBindingType() { return bindings::StructTypeOf<PopServiceInfo>(); }
bindings::StructTypePtr PopInfoBindingType() { return bindings::StructTypeOf<PopInfo>(); }
bindings::StructTypePtr AmiInfoBindingType() { return bindings::StructTypeOf<AmiInfo>(); }
bindings::StructTypePtr EbsBackedZbanConfigBindingType() { return bindings::StructTypeOf<EbsBackedZbanConfig>(); }
bindings::StructTypePtr MetadataBindingType() { return bindings::StructTypeOf<Metadata>(); }
bindings::StructTypePtr SddcManifestBindingType() { return bindings::StructTypeOf<SddcManifest>(); }

}  // namespace qel::services::model

// These stand outside the namespace, so each record is named in full. The eight entries match the
// ELSEWHERE list that ends the header; keep the two lists in step when a record is added or
// removed.
PLIX_RECORD_DESCRIPTORS(qel::services::model::VorlBundle);
PLIX_RECORD_DESCRIPTORS(qel::services::model::PopAmiInfo);
PLIX_RECORD_DESCRIPTORS(qel::services::model::PopServiceInfo);
PLIX_RECORD_DESCRIPTORS(qel::services::model::PopInfo);
PLIX_RECORD_DESCRIPTORS(qel::services::model::AmiInfo);
PLIX_RECORD_DESCRIPTORS(qel::services::model::EbsBackedZbanConfig);
PLIX_RECORD_DESCRIPTORS(qel::services::model::Metadata);
PLIX_RECORD_DESCRIPTORS(qel::services::model::SddcManifest);
