/*
 * Defines the struct type accessors and descriptor lines for the three realization status records,
 * which nest within one another.
 */
#include "services/grixt-qel-aws-integration/model/realized_state.hpp"

namespace qel::services::grixt_qel_aws_integration::model {

// This type is the building block of the other two, so a change to its fields shows up in both of
// them.
bindings::StructTypePtr QelConsolidatedStatusBindingType() { return bindings::StructTypeOf<QelConsolidatedStatus>(); }
bindings::StructTypePtr QelConsolidatedStatusPerObjectBindingType() {
  return bindings::StructTypeOf<QelConsolidatedStatusPerObject>();
}
bindings::StructTypePtr QelConsolidatedRealizedStatusBindingType() {
  return bindings::StructTypeOf<QelConsolidatedRealizedStatus>();
}

}  // namespace qel::services::grixt_qel_aws_integration::model

// One line for each record that the header marks with ELSEWHERE.
PLIX_RECORD_DESCRIPTORS(qel::services::grixt_qel_aws_integration::model::QelConsolidatedStatus);
PLIX_RECORD_DESCRIPTORS(qel::services::grixt_qel_aws_integration::model::QelConsolidatedStatusPerObject);
PLIX_RECORD_DESCRIPTORS(qel::services::grixt_qel_aws_integration::model::QelConsolidatedRealizedStatus);
