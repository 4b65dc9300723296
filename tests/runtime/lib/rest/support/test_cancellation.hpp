// A call cancellation the test raises, with an optional deadline.
#pragma once

#include <atomic>
#include <optional>

#include "runtime/lib/rest/call_cancellation.hpp"

namespace plix::rest::testing {

class TestCancellation final : public CallCancellation {
 public:
  bool Cancelled() const override { return cancelled_; }
  std::optional<TimePoint> Deadline() const override { return deadline_; }
  void Cancel() { cancelled_ = true; }
  void SetDeadline(TimePoint at) { deadline_ = at; }

 private:
  std::atomic<bool> cancelled_{false};
  std::optional<TimePoint> deadline_;
};

}  // namespace plix::rest::testing
