// The signals a plugin under a host takes itself, and blocking them from
// the moment the process is loaded.
#pragma once

#include <signal.h>

namespace tfplugin::internal {

// SIGTERM, and SIGINT when the host runs the plugin (in debug mode Ctrl-C
// ends it instead): blocked in every thread and taken by one waiting thread.
sigset_t SignalsTaken(bool interruptStops);

// Blocks `set` in the calling thread and every thread it starts later.
void BlockSignals(const sigset_t& set);

// Undoes the block taken at load for SIGINT (debug mode, where Ctrl-C must
// reach its handler).
void UnblockInterrupt();

}  // namespace tfplugin::internal
