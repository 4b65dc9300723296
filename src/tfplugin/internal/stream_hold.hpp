// Holding a server stream open until the plugin shuts down.
#pragma once

#include <grpcpp/server_context.h>

#include <chrono>

#include "tfplugin/stop_signal.hpp"

namespace tfplugin::internal {

// How often a held stream looks whether its client has gone. A synchronous
// handler learns of a cancelled call only by asking, and every look is a
// wake-up of an otherwise idle plugin; the host ends its streams only by
// shutting the plugin down, which ends the wait at once, so a stream it
// drops early merely keeps its thread until the next look.
inline constexpr std::chrono::seconds kHeldStreamCheck{60};

// Returns when `shutdown` is raised or the client has cancelled the call.
void HoldUntilShutdown(const StopSignal& shutdown, grpc::ServerContext& ctx);

}  // namespace tfplugin::internal
