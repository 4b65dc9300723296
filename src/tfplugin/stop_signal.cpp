/*
 * A mutex guards the flag and a wait tests it as its condition, so a stop raised before the wait
 * ends it at once.
 */
#include "tfplugin/stop_signal.hpp"

namespace tfplugin {

void StopSignal::Stop() {
  {
    std::lock_guard lock(mu_);
    stopped_ = true;
  }
  cv_.notify_all();
}

bool StopSignal::Stopped() const {
  std::lock_guard lock(mu_);
  return stopped_;
}

bool StopSignal::WaitFor(std::chrono::milliseconds d) const {
  std::unique_lock lock(mu_);
  return !cv_.wait_for(lock, d, [this] { return stopped_; });
}

}  // namespace tfplugin
