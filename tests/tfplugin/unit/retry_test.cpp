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
  Result s = Retry(ctx, 60s, [&] {
    clock.calls.push_back(clock.Elapsed());
    return RetryableError("still at " + std::to_string(++n));
  }, clock.Clock());
  ASSERT_FALSE(s);
  EXPECT_EQ(s.Message(), "still at " + std::to_string(n));
  EXPECT_EQ(clock.pauses, (std::vector<long long>{500, 1000, 2000, 4000, 8000, 10000, 10000, 10000, 10000, 4500}));
  EXPECT_EQ(clock.calls.front(), 0);
  EXPECT_EQ(clock.calls.back(), 60'000);  // one last look at the deadline
}

TEST(Retry, EndsAtTheFirstSuccessOrNonRetryableError) {
  struct Case {
    const char* what;
    std::vector<StepResult> results;
    std::string expected_error;  // empty: success
    size_t calls;
  } cases[] = {
      {"succeeds at once", {RetryDone()}, "", 1},
      {"succeeds on the third call", {RetryableError("a"), RetryableError("b"), RetryDone()}, "", 3},
      {"fails for good", {RetryableError("a"), NonRetryableError("broken")}, "broken", 2},
      {"ends with another handler's failure", {RetryableError("a"), RetryEndWith(Fail("read failed"))}, "read failed", 2},
      {"ends with another handler's success", {RetryableError("a"), RetryEndWith(Ok())}, "", 2},
      {"a failure without an error still fails", {NonRetryableError(Ok())},
       "the wait ended with an error that carried no message", 1},
  };
  for (const auto& c : cases) {
    FakeClock clock;
    size_t calls = 0;
    Context ctx;
    Result s = Retry(ctx, 1h, [&] { return c.results[calls++]; }, clock.Clock());
    EXPECT_EQ(s.ok(), c.expected_error.empty()) << c.what;
    EXPECT_EQ(s.Message(), c.expected_error) << c.what;
    EXPECT_EQ(calls, c.calls) << c.what;
  }
}

TEST(Retry, AFailureKeepsEveryDiagnosticOfTheStep) {
  Context ctx;
  FakeClock clock;
  Result two = Fail("first", "in detail");
  two.Append(FailAt({"num_host"}, "second"));
  Result s = Retry(ctx, 1h, [&] { return NonRetryableError(two); }, clock.Clock());
  ASSERT_EQ(s.diagnostics().size(), 2u);
  EXPECT_EQ(s.Message(), "first: in detail");
  EXPECT_EQ(s.diagnostics()[1].attribute_path, std::vector<std::string>{"num_host"});
}

TEST(Retry, AStopEndsTheWaitAtOnce) {
  auto signal = std::make_shared<StopSignal>();
  Context ctx(signal);
  FakeClock clock;
  clock.on_pause = [&] {
    if (clock.pauses.size() == 2) signal->Stop();
  };
  int calls = 0;
  Result s = Retry(ctx, 1h, [&] {
    ++calls;
    return RetryableError("provisioning");
  }, clock.Clock());
  ASSERT_FALSE(s);
  EXPECT_EQ(s.Message(), "stopped by the host while waiting: provisioning");
  EXPECT_EQ(calls, 2);

  // Once stopped, a new wait does not even start.
  calls = 0;
  Result again = Retry(ctx, 1h, [&] { ++calls; return RetryDone(); }, clock.Clock());
  EXPECT_FALSE(again);
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace tfplugin
