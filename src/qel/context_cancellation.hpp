// The one link between a handler's context and the calls it makes: for the
// length of a handler (or of the configure step) the host's stop and the
// deadline of a running wait become the calling thread's call cancellation,
// which every HTTP exchange of that thread checks while it runs.
#pragma once

#include "runtime/lib/rest/call_cancellation.hpp"
#include "tfplugin/context.hpp"

namespace qel {

class ScopedContextCancellation {
 public:
  explicit ScopedContextCancellation(const tfplugin::Context& ctx) : cancellation_(ctx), scope_(cancellation_) {}

 private:
  class ContextCancellation final : public plix::rest::CallCancellation {
   public:
    explicit ContextCancellation(const tfplugin::Context& ctx) : ctx_(ctx) {}
    bool Cancelled() const override { return ctx_.Stopped(); }
    std::optional<TimePoint> Deadline() const override { return ctx_.Deadline(); }
    bool PauseFor(std::chrono::milliseconds d) const override { return ctx_.SleepFor(d); }

   private:
    const tfplugin::Context& ctx_;
  };

  ContextCancellation cancellation_;
  plix::rest::ScopedCallCancellation scope_;
};

}  // namespace qel
