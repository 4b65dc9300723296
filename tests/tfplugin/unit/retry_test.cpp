#include "tfplugin/retry.hpp"

#include <gtest/gtest.h>

#include "tfplugin/stop_signal.hpp"

namespace tfplugin {
namespace {

using std::chrono::milliseconds;
using namespace std::chrono_literals;

// A clock that only moves when the retry helper pauses; it records every
// pause and the time of every call of the step.
struct FakeClock {
  std::chrono::steady_clock::time_point now{};
  std::vector<long long> pauses;
  std::vector<long long> calls;
  std::function<void()> on_pause;

  RetryClock Clock() {
    return RetryClock{
        .now = [this] { return now; },
        .sleep =
            [this](const Context& ctx, milliseconds pause) {
              pauses.push_back(pause.count());
              now += pause;
              if (on_pause) on_pause();
              return !ctx.Stopped();
            },
    };
  }
  long long Elapsed() const { return std::chrono::duration_cast<milliseconds>(now.time_since_epoch()).count(); }
};

TEST(Retry, CallsAtOnceThenPausesDoublingUpToTenSecondsAndEndsWithTheLastError) {
  FakeClock clock;
  int n = 0;
  Context ctx;
  Status s = Retry(ctx, 60s, [&] {
    clock.calls.push_back(clock.Elapsed());
    return std::optional<RetryError>(RetryableError("still at " + std::to_string(++n)));
  }, clock.Clock());
  ASSERT_TRUE(s);
  EXPECT_EQ(s->message, "still at " + std::to_string(n));
  EXPECT_EQ(clock.pauses, (std::vector<long long>{500, 1000, 2000, 4000, 8000, 10000, 10000, 10000, 10000, 4500}));
  EXPECT_EQ(clock.calls.front(), 0);
  EXPECT_EQ(clock.calls.back(), 60'000);  // one last look at the deadline
}

TEST(Retry, EndsAtTheFirstSuccessOrNonRetryableError) {
  struct Case {
    const char* what;
    std::vector<std::optional<RetryError>> results;
    Status expected;
    size_t calls;
  } cases[] = {
      {"succeeds at once", {std::nullopt}, Ok(), 1},
      {"succeeds on the third call", {RetryableError("a"), RetryableError("b"), std::nullopt}, Ok(), 3},
      {"fails for good", {RetryableError("a"), NonRetryableError("broken")}, Fail("broken"), 2},
  };
  for (const auto& c : cases) {
    FakeClock clock;
    size_t calls = 0;
    Context ctx;
    Status s = Retry(ctx, 1h, [&] { return c.results[calls++]; }, clock.Clock());
    EXPECT_EQ(s.has_value(), c.expected.has_value()) << c.what;
    if (s && c.expected) EXPECT_EQ(s->message, c.expected->message) << c.what;
    EXPECT_EQ(calls, c.calls) << c.what;
  }
}

TEST(Retry, AStopEndsTheWaitAtOnce) {
  auto signal = std::make_shared<StopSignal>();
  Context ctx(signal);
  FakeClock clock;
  clock.on_pause = [&] {
    if (clock.pauses.size() == 2) signal->Stop();
  };
  int calls = 0;
  Status s = Retry(ctx, 1h, [&] {
    ++calls;
    return std::optional<RetryError>(RetryableError("provisioning"));
  }, clock.Clock());
  ASSERT_TRUE(s);
  EXPECT_EQ(s->message, "stopped by the host while waiting: provisioning");
  EXPECT_EQ(calls, 2);

  // Once stopped, a new wait does not even start.
  calls = 0;
  Status again = Retry(ctx, 1h, [&] { ++calls; return std::optional<RetryError>(); }, clock.Clock());
  EXPECT_TRUE(again);
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace tfplugin
