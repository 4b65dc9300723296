#pragma once
// What the qel-sim process does between its command line and its exit.
#include <expected>
#include <string>

#include "sim/cli.hpp"
#include "sim/sim_state.hpp"

namespace qelsim {

// The state to start with: the state file when it exists, else the seed file,
// else the default seed; the command-line seed changes on top.
std::expected<SimState, std::string> initial_state(const CliOptions& options, SimTime now);

// Runs the simulator until SIGINT or SIGTERM; returns the exit status
// (0 after a clean stop, 1 when it cannot start or save, 2 for bad input).
int run_simulator(const CliOptions& options);

}  // namespace qelsim
