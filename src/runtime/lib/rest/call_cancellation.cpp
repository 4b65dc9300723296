#include "runtime/lib/rest/call_cancellation.hpp"

namespace plix::rest {
namespace {

thread_local const CallCancellation* current = nullptr;

}  // namespace

const CallCancellation* CurrentCallCancellation() { return current; }

ScopedCallCancellation::ScopedCallCancellation(const CallCancellation& cancellation) : previous_(current) {
  current = &cancellation;
}

ScopedCallCancellation::~ScopedCallCancellation() { current = previous_; }

}  // namespace plix::rest
