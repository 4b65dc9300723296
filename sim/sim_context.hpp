#pragma once
// What every route works on: the state, the fault settings and the issued
// access tokens, all behind one mutex (cpp-httplib serves requests on a
// thread pool), plus the settings fixed at start.
#include <condition_variable>
#include <mutex>
#include <string>

#include "sim/access_tokens.hpp"
#include "sim/faults.hpp"
#include "sim/sim_state.hpp"
#include "sim/tasks.hpp"

namespace qelsim {

struct SimContext {
  std::mutex mutex;
  SimState state;
  Faults faults;
  AccessTokens tokens;
  // Set when the server begins to stop; waits on the condition end early.
  bool stopping = false;
  std::condition_variable stoppingChanged;

  // Fixed once the server has started.
  double taskSeconds = 0;
  std::string baseUrl;    // where clients reach the simulator
  std::string stateFile;  // empty: state is not saved

  // The simulator's clock; call with the mutex held.
  SimTime now() const { return wall_clock_now() + state.clock_offset; }
};

// Runs `f(state, now)` with the mutex held, after moving tasks along to now,
// so every reply reflects the tasks that have ended meanwhile.
template <class F>
decltype(auto) with_state(SimContext& ctx, F&& f) {
  std::lock_guard lock(ctx.mutex);
  SimTime now = ctx.now();
  advance_tasks(ctx.state, now);
  return f(ctx.state, now);
}

}  // namespace qelsim
