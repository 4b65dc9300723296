#include "tfplugin/internal/stream_hold.hpp"

namespace tfplugin::internal {

void HoldUntilShutdown(const StopSignal& shutdown, grpc::ServerContext& ctx) {
  while (!ctx.IsCancelled() && shutdown.WaitFor(kHeldStreamCheck)) {
  }
}

}  // namespace tfplugin::internal
