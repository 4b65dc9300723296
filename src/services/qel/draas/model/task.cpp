/*
 * Defines the binding-type accessors for the task and its progress phase, and issues the
 * descriptor macro for both records at global scope.
 */
#include "services/qel/draas/model/task.hpp"

namespace qel::services::draas::model {

bindings::StructTypePtr TaskProgressPhaseBindingType() { return bindings::StructTypeOf<TaskProgressPhase>(); }
bindings::StructTypePtr TaskBindingType() { return bindings::StructTypeOf<Task>(); }

}  // namespace qel::services::draas::model

PLIX_RECORD_DESCRIPTORS(qel::services::draas::model::TaskProgressPhase);
PLIX_RECORD_DESCRIPTORS(qel::services::draas::model::Task);
