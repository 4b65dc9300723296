/*
 * Supplies the accessor and descriptors for the SDDC record.
 */
#include "services/qel/model/sddc.hpp"

namespace qel::services::model {

bindings::StructTypePtr SddcBindingType() { return bindings::StructTypeOf<Sddc>(); }

}  // namespace qel::services::model

PLIX_RECORD_DESCRIPTORS(qel::services::model::Sddc);
