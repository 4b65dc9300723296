/*
 * Implements stop-aware waiting and nested deadlines for a handler call.
 */
#include "tfplugin/context.hpp"

#include <thread>

#include "tfplugin/stop_signal.hpp"

namespace tfplugin {

Context::Context() = default;

Context::Context(std::shared_ptr<StopSignal> signal) : signal_(std::move(signal)) {}

bool Context::Stopped() const { return signal_ && signal_->Stopped(); }

bool Context::SleepFor(std::chrono::milliseconds d) const {
  if (!signal_) {
    std::this_thread::sleep_for(d);
    return true;
  }
  return signal_->WaitFor(d);
}

Context::DeadlineScope::DeadlineScope(const Context& ctx, TimePoint deadline) : ctx_(ctx), previous_(ctx.deadline_) {
  // A nested scope can only shorten the deadline: with 10 s set, 30 s is ignored and 5 s applies
  // until the destructor restores 10 s.
  if (!previous_ || deadline < *previous_) ctx_.deadline_ = deadline;
}

Context::DeadlineScope::~DeadlineScope() { ctx_.deadline_ = previous_; }

}  // namespace tfplugin
