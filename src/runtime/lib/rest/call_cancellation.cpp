/*
 * Keeps a per-thread pointer to the cancellation in force, which nested scopes replace and then
 * restore, and supplies the default polling wait.
 */
#include "runtime/lib/rest/call_cancellation.hpp"

#include <algorithm>
#include <thread>

namespace plix::rest {
namespace {

thread_local const CallCancellation* current = nullptr;

}  // namespace

bool CallCancellation::PauseFor(std::chrono::milliseconds d) const {
  constexpr std::chrono::milliseconds kStep(20);
  const auto end = std::chrono::steady_clock::now() + d;
  while (!Cancelled()) {
    const auto left = end - std::chrono::steady_clock::now();
    if (left <= left.zero()) return true;
    // Sleeping for the smaller of the two avoids overshooting by a whole step: a 50 ms pause
    // sleeps about 20, 20 and 10 ms.
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, kStep));
  }
  return false;
}

const CallCancellation* CurrentCallCancellation() { return current; }

ScopedCallCancellation::ScopedCallCancellation(const CallCancellation& cancellation) : previous_(current) {
  current = &cancellation;
}

ScopedCallCancellation::~ScopedCallCancellation() { current = previous_; }

}  // namespace plix::rest
