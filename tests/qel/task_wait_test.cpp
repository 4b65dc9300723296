// The shared task wait: what it does with each outcome of a poll, on a fake
// clock that moves only when the wait pauses.
#include "qel/task_wait.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "qel/clientconnector.hpp"
#include "qel/service_errors.hpp"
#include "runtime/lib/rest/support/local_server.hpp"
#include "tfplugin/stop_signal.hpp"

namespace qel {
namespace {

using namespace std::chrono_literals;
using plix::rest::testing::LocalServer;
using services::client::CallError;
using std::chrono::milliseconds;

struct FakeClock {
  std::chrono::steady_clock::time_point now{};
  std::vector<long long> pauses;
  std::function<void()> onPause;

  tfplugin::RetryClock Clock() {
    return tfplugin::RetryClock{
        .now = [this] { return now; },
        .sleep =
            [this](const tfplugin::Context& ctx, milliseconds pause) {
              pauses.push_back(pause.count());
              now += pause;
              if (onPause) onPause();
              return !ctx.Stopped();
            },
    };
  }
};

using Outcome = std::expected<TaskProgress, CallError>;

Outcome Status(std::string status, std::string error = {}) {
  TaskProgress p;
  p.status = std::move(status);
  p.errorMessage = std::move(error);
  return p;
}
Outcome Failure(std::string text) { return std::unexpected(CallError::Plain(std::move(text))); }

// The console: every token exchange succeeds with a new access token,
// until `refuse` is set.
struct Console {
  std::atomic<bool> refuse{false};
  std::atomic<int> issued{0};
  LocalServer server{[this](const httplib::Request&, httplib::Response& res) {
    if (refuse) {
      res.status = 400;
      res.set_content("unknown refresh token", "text/plain");
    } else {
      res.set_content(R"({"access_token":"token-)" + std::to_string(++issued) + R"("})", "application/json");
    }
  }};

  std::shared_ptr<ConnectorWrapper> Wrapper() {
    const std::string url = server.BaseUrl();
    auto connector = NewClientConnectorByRefreshToken("refresh-1", "http://127.0.0.1:1", url);
    EXPECT_TRUE(connector.has_value()) << connector.error();
    return std::make_shared<ConnectorWrapper>(*connector, "refresh-1", "org-1", "http://127.0.0.1:1", url);
  }
};

// A wait that polls through `outcomes` in turn (the last one repeats).
struct Scripted {
  std::vector<Outcome> outcomes;
  std::size_t polls = 0;
  int finishedRuns = 0;
  tfplugin::Result finishedResult = tfplugin::Ok();

  TaskWait Wait(milliseconds timeout = 1h) {
    TaskWait w;
    w.operation = "qel_sddc create";
    w.taskId = "task-1";
    w.timeout = timeout;
    w.poll = [this] { return outcomes[std::min(polls++, outcomes.size() - 1)]; };
    w.pollFailed = [](const std::string& text) { return "Error describing instance: " + text; };
    w.notFinishedPrefix = "Expected instance to be created but was in state ";
    w.onFinished = [this] {
      ++finishedRuns;
      return finishedResult;
    };
    return w;
  }
};

TEST(TaskWaitTest, OutcomesOfAPoll) {
  struct Case {
    const char* what;
    std::vector<Outcome> outcomes;
    tfplugin::Result finishedResult;
    std::string expectedError;  // empty: success
    std::size_t polls;
    int finishedRuns;
  } cases[] = {
      {"finished at once runs onFinished", {Status("FINISHED")}, tfplugin::Ok(), "", 1, 1},
      {"finished after progress",
       {Status("STARTED"), Status("IN_PROGRESS"), Status("FINISHED")},
       tfplugin::Ok(),
       "",
       3,
       1},
      {"onFinished's failure ends the wait",
       {Status("FINISHED")},
       tfplugin::Fail("Error while getting the SDDC"),
       "Error while getting the SDDC",
       1,
       1},
      {"failed ends at once with the task's error",
       {Status("IN_PROGRESS"), Status("FAILED", "no capacity in us-west-2a")},
       tfplugin::Ok(),
       "Expected instance to be created but was in state FAILED: no capacity in us-west-2a",
       2,
       0},
      {"canceled without an error message",
       {Status("CANCELED")},
       tfplugin::Ok(),
       "Expected instance to be created but was in state CANCELED",
       1,
       0},
      {"a missing status is still in progress", {Status(""), Status(""), Status("FINISHED")}, tfplugin::Ok(), "", 3, 1},
      {"a failed poll ends the wait",
       {Status("STARTED"), Failure("com.zandor.plix.std.errors.service_unavailable")},
       tfplugin::Ok(),
       "Error describing instance: com.zandor.plix.std.errors.service_unavailable",
       2,
       0},
      {"unauthenticated without renewal is a failed poll",
       {Failure(kErrUnauthenticated)},
       tfplugin::Ok(),
       std::string("Error describing instance: ") + kErrUnauthenticated,
       1,
       0},
      {"other statuses are not terminal", {Status("PAUSED"), Status("FINISHED")}, tfplugin::Ok(), "", 2, 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scripted script{.outcomes = c.outcomes, .finishedResult = c.finishedResult};
    FakeClock clock;
    tfplugin::Context ctx;
    auto result = waitForTask(ctx, script.Wait(), clock.Clock());
    EXPECT_EQ(result.ok(), c.expectedError.empty());
    EXPECT_EQ(result.Message(), c.expectedError);
    EXPECT_EQ(script.polls, c.polls);
    EXPECT_EQ(script.finishedRuns, c.finishedRuns);
  }
}

TEST(TaskWaitTest, TimeoutReturnsTheLastNotFinishedMessageAfterTheRetryPauses) {
  Scripted script{.outcomes = {Status("STARTED"), Status("STARTED"), Status("IN_PROGRESS"), Status("")}};
  FakeClock clock;
  tfplugin::Context ctx;
  auto result = waitForTask(ctx, script.Wait(30s), clock.Clock());
  ASSERT_FALSE(result);
  // The last poll saw no status: the message names the empty state.
  EXPECT_EQ(result.Message(), "Expected instance to be created but was in state ");
  EXPECT_EQ(clock.pauses, (std::vector<long long>{500, 1000, 2000, 4000, 8000, 10000, 4500}));
  EXPECT_EQ(script.polls, 8u);
}

TEST(TaskWaitTest, TimeoutWhileInProgressNamesThatState) {
  Scripted script{.outcomes = {Status("IN_PROGRESS")}};
  FakeClock clock;
  tfplugin::Context ctx;
  auto result = waitForTask(ctx, script.Wait(5s), clock.Clock());
  EXPECT_EQ(result.Message(), "Expected instance to be created but was in state IN_PROGRESS");
}

TEST(TaskWaitTest, StopEndsTheWaitAtOnceWithTheLastMessage) {
  auto signal = std::make_shared<tfplugin::StopSignal>();
  tfplugin::Context ctx(signal);
  Scripted script{.outcomes = {Status("IN_PROGRESS")}};
  FakeClock clock;
  clock.onPause = [&] { signal->Stop(); };
  auto result = waitForTask(ctx, script.Wait(), clock.Clock());
  EXPECT_EQ(result.Message(),
            "stopped by the host while waiting: Expected instance to be created but was in state IN_PROGRESS");
  EXPECT_EQ(script.polls, 1u);
}

TEST(TaskWaitTest, UnauthenticatedRenewsTheTokenAndPollsOn) {
  Console console;
  auto wrapper = console.Wrapper();
  Scripted script{.outcomes = {Status("STARTED"), Failure(kErrUnauthenticated), Status("IN_PROGRESS"),
                               Failure(kErrUnauthenticated), Status("FINISHED")}};
  FakeClock clock;
  tfplugin::Context ctx;
  auto wait = script.Wait();
  wait.renewOnUnauthenticated = wrapper.get();
  auto result = waitForTask(ctx, wait, clock.Clock());
  ASSERT_TRUE(result) << result.Message();
  EXPECT_EQ(script.polls, 5u);
  EXPECT_EQ(script.finishedRuns, 1);
  // The first token at configure, one renewal per unauthenticated poll.
  EXPECT_EQ(console.issued, 3);
}

TEST(TaskWaitTest, RenewalMessageIsTheRetryMessageAtTheTimeout) {
  Console console;
  auto wrapper = console.Wrapper();
  Scripted script{.outcomes = {Failure(kErrUnauthenticated)}};
  FakeClock clock;
  tfplugin::Context ctx;
  auto wait = script.Wait(2s);
  wait.renewOnUnauthenticated = wrapper.get();
  auto result = waitForTask(ctx, wait, clock.Clock());
  EXPECT_EQ(result.Message(), "Instance creation still in progress");
}

TEST(TaskWaitTest, FailedRenewalEndsTheWait) {
  Console console;
  auto wrapper = console.Wrapper();
  console.refuse = true;
  Scripted script{.outcomes = {Status("STARTED"), Failure(kErrUnauthenticated), Status("FINISHED")}};
  FakeClock clock;
  tfplugin::Context ctx;
  auto wait = script.Wait();
  wait.renewOnUnauthenticated = wrapper.get();
  auto result = waitForTask(ctx, wait, clock.Clock());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.Message(),
            "Error authenticating in DALO: status code 400 trying to get dalo auth token. unknown refresh token");
  EXPECT_EQ(script.polls, 2u);
  EXPECT_EQ(script.finishedRuns, 0);
}

TEST(TaskWaitTest, ProgressLineCarriesWhatTheTaskTells) {
  TaskWait wait;
  wait.operation = "qel_sddc create";
  wait.taskId = "task-1";
  TaskProgress full;
  full.status = "IN_PROGRESS";
  full.progressPercent = 40;
  full.phaseInProgress = "Deploying hosts";
  full.estimatedRemainingMinutes = 75;
  EXPECT_EQ(taskProgressLine(wait, full),
            "qel_sddc create: task task-1 is IN_PROGRESS, 40% done, phase Deploying hosts, about 75 minutes remaining");
  EXPECT_EQ(taskProgressLine(wait, TaskProgress{}), "qel_sddc create: task task-1 is without a status");
}

}  // namespace
}  // namespace qel
