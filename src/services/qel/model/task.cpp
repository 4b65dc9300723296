/*
 * Defines the binding-type accessors and the record descriptors of the three task records, whose
 * fields are laid out in the header; the macros sit outside the namespace and so take full names.
 */
#include "services/qel/model/task.hpp"

namespace qel::services::model {

bindings::StructTypePtr TaskProgressPhaseBindingType() { return bindings::StructTypeOf<TaskProgressPhase>(); }
bindings::StructTypePtr ServiceErrorBindingType() { return bindings::StructTypeOf<ServiceError>(); }
bindings::StructTypePtr TaskBindingType() { return bindings::StructTypeOf<Task>(); }

}  // namespace qel::services::model

PLIX_RECORD_DESCRIPTORS(qel::services::model::TaskProgressPhase);
PLIX_RECORD_DESCRIPTORS(qel::services::model::ServiceError);
PLIX_RECORD_DESCRIPTORS(qel::services::model::Task);
