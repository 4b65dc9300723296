#pragma once
// What a task does to the records it works on when it ends: a finished task
// applies its change, a failed or canceled one leaves things as they were
// (or, for a provisioning, marks the SDDC as failed).
#include "sim/sim_state.hpp"

namespace qelsim {

void apply_task_outcome(SimState& state, const Task& task, SimTime now);

}  // namespace qelsim
