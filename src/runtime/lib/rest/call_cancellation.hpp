// How a caller ends its HTTP calls early: a cancellation that the caller
// raises (the user stopped the run) and a deadline after which the call's
// result no longer matters (a wait ran out of time).
//
// A call picks up the cancellation of its own thread, set for the length of
// a scope by whoever runs the call:
//
//   MyCancellation cancellation(...);
//   ScopedCallCancellation scope(cancellation);
//   client.Do(request);   // ends early once cancellation.Cancelled()
//
// Each thread has its own current cancellation, so calls that run at the
// same time on a shared client are cancelled each by its own caller.
#pragma once

#include <chrono>
#include <optional>

namespace plix::rest {

class CallCancellation {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  virtual ~CallCancellation() = default;
  // True once the calls under this cancellation should end; checked while a
  // call runs, from the transport's own progress callback.
  virtual bool Cancelled() const = 0;
  // The latest moment at which such a call may still be running.
  virtual std::optional<TimePoint> Deadline() const { return std::nullopt; }
  // Waits `d` between two tries of a call, ending early once cancelled;
  // false when cancelled. By default it looks at Cancelled() every 20 ms;
  // a cancellation that can be waited on should say so here.
  virtual bool PauseFor(std::chrono::milliseconds d) const;
};

// The calling thread's current cancellation, or null outside any scope.
const CallCancellation* CurrentCallCancellation();

// Makes `cancellation` the current one of this thread until the scope ends;
// scopes nest, and the previous one comes back at the end.
class ScopedCallCancellation {
 public:
  explicit ScopedCallCancellation(const CallCancellation& cancellation);
  ~ScopedCallCancellation();
  ScopedCallCancellation(const ScopedCallCancellation&) = delete;
  ScopedCallCancellation& operator=(const ScopedCallCancellation&) = delete;

 private:
  const CallCancellation* previous_;
};

}  // namespace plix::rest
