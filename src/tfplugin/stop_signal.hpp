// The host's request to stop: once raised it stays raised, and it wakes
// every wait that is running on it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tfplugin {

class StopSignal {
 public:
  void Stop();
  bool Stopped() const;
  // Waits for `d` or until the stop; returns false when stopped.
  bool WaitFor(std::chrono::milliseconds d) const;

 private:
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  bool stopped_ = false;
};

}  // namespace tfplugin
