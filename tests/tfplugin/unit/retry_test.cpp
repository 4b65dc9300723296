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
  std::function<void()> onPause;

  RetryClock Clock() {
    return RetryClock{
        .now = [this] { return now; },
        .sleep =
            [this](const Context& ctx, milliseconds pause) {
              pauses.push_back(pause.count());
              now += pause;
              if (onPause) onPause();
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
  Result s = Retry(
      ctx, 60s,
      [&] {
        clock.calls.push_back(clock.Elapsed());
        return RetryableError("still at " + std::to_string(++n));
      },
      clock.Clock());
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
    std::string expectedError;  // empty: success
    size_t calls;
  } cases[] = {
      {"succeeds at once", {RetryDone()}, "", 1},
      {"succeeds on the third call", {RetryableError("a"), RetryableError("b"), RetryDone()}, "", 3},
      {"fails for good", {RetryableError("a"), NonRetryableError("broken")}, "broken", 2},
      {"ends with another handler's failure",
       {RetryableError("a"), RetryEndWith(Fail("read failed"))},
       "read failed",
       2},
      {"ends with another handler's success", {RetryableError("a"), RetryEndWith(Ok())}, "", 2},
      {"a failure without an error still fails",
       {NonRetryableError(Ok())},
       "the wait ended with an error that carried no message",
       1},
  };
  for (const auto& c : cases) {
    FakeClock clock;
    size_t calls = 0;
    Context ctx;
    Result s = Retry(ctx, 1h, [&] { return c.results[calls++]; }, clock.Clock());
    EXPECT_EQ(s.ok(), c.expectedError.empty()) << c.what;
    EXPECT_EQ(s.Message(), c.expectedError) << c.what;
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
  EXPECT_EQ(s.diagnostics()[1].attributePath, std::vector<std::string>{"num_host"});
}

TEST(Retry, AStopEndsTheWaitAtOnce) {
  auto signal = std::make_shared<StopSignal>();
  Context ctx(signal);
  FakeClock clock;
  clock.onPause = [&] {
    if (clock.pauses.size() == 2) signal->Stop();
  };
  int calls = 0;
  Result s = Retry(
      ctx, 1h,
      [&] {
        ++calls;
        return RetryableError("provisioning");
      },
      clock.Clock());
  ASSERT_FALSE(s);
  EXPECT_EQ(s.Message(), "stopped by the host while waiting: provisioning");
  EXPECT_EQ(calls, 2);

  // Once stopped, a new wait does not even start.
  calls = 0;
  Result again = Retry(
      ctx, 1h,
      [&] {
        ++calls;
        return RetryDone();
      },
      clock.Clock());
  EXPECT_FALSE(again);
  EXPECT_EQ(calls, 0);
}

// While a step runs, the context's deadline is the end of the wait (what is
// left of it at that call), and outside the wait there is none again; a
// deadline set outside bounds the inner wait too when it is earlier.
TEST(Retry, StepsRunUnderTheRemainingTimeOfTheWait) {
  Context ctx;
  FakeClock clock;
  std::vector<std::chrono::steady_clock::duration> left;
  Result s = Retry(
      ctx, 10s,
      [&] {
        const auto deadline = ctx.Deadline();
        EXPECT_TRUE(deadline.has_value());
        if (deadline) left.push_back(*deadline - std::chrono::steady_clock::now());
        return left.size() < 3 ? RetryableError("not yet") : RetryDone();
      },
      clock.Clock());
  ASSERT_TRUE(s) << s.Message();
  ASSERT_EQ(left.size(), 3u);
  // 10 s, then 10 s - 0.5 s, then 10 s - 1.5 s of the fake clock, each
  // measured on the steady clock a moment later.
  EXPECT_LE(left[0], 10s);
  EXPECT_GT(left[0], 9s);
  EXPECT_LE(left[1], 9500ms);
  EXPECT_GT(left[1], 9s);
  EXPECT_LE(left[2], 8500ms);
  EXPECT_GT(left[2], 8s);
  EXPECT_FALSE(ctx.Deadline().has_value());

  // The last look lands on the deadline itself and still gets time to ask.
  std::chrono::steady_clock::duration lastLeft{};
  FakeClock late;
  Result ranOut = Retry(
      ctx, 1s,
      [&] {
        lastLeft = *ctx.Deadline() - std::chrono::steady_clock::now();
        return RetryableError("still provisioning");
      },
      late.Clock());
  EXPECT_EQ(ranOut.Message(), "still provisioning");
  EXPECT_GT(lastLeft, 1500ms);

  const auto outer = std::chrono::steady_clock::now() + 1s;
  const Context::DeadlineScope scope(ctx, outer);
  Result inner = Retry(
      ctx, 1h,
      [&] {
        EXPECT_EQ(ctx.Deadline(), outer);
        return RetryDone();
      },
      clock.Clock());
  EXPECT_TRUE(inner);
  EXPECT_EQ(ctx.Deadline(), outer);
}

}  // namespace
}  // namespace tfplugin
