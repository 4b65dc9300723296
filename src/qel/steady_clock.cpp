/*
 * Supplies one shared retry clock, built on the first call, whose pauses go through the context's
 * own sleep.
 */
#include "qel/steady_clock.hpp"

#include <chrono>

namespace qel {

const tfplugin::RetryClock& steadyRetryClock() {
  static const tfplugin::RetryClock clock{
      .now = [] { return std::chrono::steady_clock::now(); },
      .sleep = [](const tfplugin::Context& ctx, std::chrono::milliseconds pause) { return ctx.SleepFor(pause); },
  };
  return clock;
}

}  // namespace qel
