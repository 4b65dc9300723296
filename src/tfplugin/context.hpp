// The call context handed to every handler: it tells a handler that the host
// asked the provider to stop, so that long waits end promptly.
#pragma once

#include <chrono>
#include <memory>
#include <optional>

namespace tfplugin {

class StopSignal;

class Context {
 public:
  Context();  // a context that is never stopped
  explicit Context(std::shared_ptr<StopSignal> signal);

  using TimePoint = std::chrono::steady_clock::time_point;

  bool Stopped() const;
  // Sleeps for `d` or until the stop; returns false when stopped.
  bool SleepFor(std::chrono::milliseconds d) const;

  // The moment by which the work running now must end: set while a retry
  // step runs to the end of its wait, so that a call the step makes ends by
  // then too. None outside a wait.
  std::optional<TimePoint> Deadline() const { return deadline_; }

  // Sets the deadline (the earlier of the new one and one already set) for
  // the length of a scope. A context belongs to one handler call, on the
  // thread that runs it.
  class DeadlineScope {
   public:
    DeadlineScope(const Context& ctx, TimePoint deadline);
    ~DeadlineScope();
    DeadlineScope(const DeadlineScope&) = delete;
    DeadlineScope& operator=(const DeadlineScope&) = delete;

   private:
    const Context& ctx_;
    std::optional<TimePoint> previous_;
  };

 private:
  std::shared_ptr<StopSignal> signal_;
  // Scoped state of the running handler call, not part of its identity.
  mutable std::optional<TimePoint> deadline_;
};

}  // namespace tfplugin
