// The call context handed to every handler: it tells a handler that the host
// asked the provider to stop, so that long waits end promptly.
#pragma once

#include <chrono>
#include <memory>

namespace tfplugin {

class StopSignal;

class Context {
 public:
  Context();  // a context that is never stopped
  explicit Context(std::shared_ptr<StopSignal> signal);

  bool Stopped() const;
  // Sleeps for `d` or until the stop; returns false when stopped.
  bool SleepFor(std::chrono::milliseconds d) const;

 private:
  std::shared_ptr<StopSignal> signal_;
};

}  // namespace tfplugin
