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
#include "services/qel/orgs/tasks_client.hpp"
#include "tfplugin/stop_signal.hpp"

namespace qel {
namespace {

using namespace std::chrono_literals;
using plix::rest::testing::LocalServer;
using services::client::CallError;
using std::chrono::milliseconds;

// Drives `waitForTask` against scripted polls or against small HTTP servers on the local machine,
// then checks the result, the number of polls and the pauses taken. The wait gets its time and its
// sleep from the clock made here, whose sleep just adds the pause to `now`, so a limit of an hour
// costs no real waiting. Requests to the local servers are real ones. A test sets up its script or
// server first, then the wait and the clock, and must keep them alive while the wait runs, because
// the callbacks hold plain pointers to them.
struct FakeClock {
  std::chrono::steady_clock::time_point now{};
  std::vector<long long> pauses;
  std::function<void()> onPause;

  // Both functions capture `this`, so the clock must neither move nor go out of scope while the
  // returned value is in use.
  tfplugin::RetryClock Clock() {
    return tfplugin::RetryClock{
        .now = [this] { return now; },
        .sleep =
            [this](const tfplugin::Context& ctx, milliseconds pause) {
              pauses.push_back(pause.count());
              now += pause;
              // Runs after the time has moved but before the stop is looked at, so a hook that
              // stops the host is noticed by this same pause. The emptiness check is needed
              // because calling an empty std::function throws.
              if (onPause) onPause();
              // False tells the wait that the pause was cut short by a stop.
              return !ctx.Stopped();
            },
    };
  }
};

using Outcome = std::expected<TaskProgress, CallError>;

// A poll that succeeded. Whether the task itself went well is told by the status alone, so a
// FAILED task is still a value here and not an error.
Outcome Status(std::string status, std::string error = {}) {
  TaskProgress p;
  p.status = std::move(status);
  p.errorMessage = std::move(error);
  return p;
}
// A poll that failed. Failures built here differ only in their text, so the scripted cases that
// end the wait and those that are asked again are told apart by the identifier in it.
Outcome Failure(std::string text) { return std::unexpected(CallError::Plain(std::move(text))); }

// The console: every token exchange succeeds with a new access token,
// until `refuse` is set.
struct Console {
  // The flag and the counter are atomic because the server's handler runs on another thread than
  // the test. They stand before `server` so that they exist before the handler can run and are
  // destroyed after the server.
  std::atomic<bool> refuse{false};
  std::atomic<int> issued{0};
  LocalServer server{[this](const httplib::Request&, httplib::Response& res) {
    // The flag is read at each exchange, so a test can let the first one succeed and refuse the
    // later ones.
    if (refuse) {
      res.status = 400;
      res.set_content("unknown refresh token", "text/plain");
    } else {
      // The counter is raised before use: the first reply carries token-1, the second token-2.
      res.set_content(R"({"access_token":"token-)" + std::to_string(++issued) + R"("})", "application/json");
    }
  }};

  // Building the connector already exchanges the refresh token once, so `issued` is 1 when this
  // returns and `refuse` must still be unset. The console has to outlive the wrapper's renewals,
  // which come back to the same address.
  std::shared_ptr<ConnectorWrapper> Wrapper() {
    const std::string url = server.BaseUrl();
    auto connector = NewClientConnectorByRefreshToken("refresh-1", "http://127.0.0.1:1", url);
    EXPECT_TRUE(connector.has_value()) << connector.error();
    return std::make_shared<ConnectorWrapper>(*connector, "refresh-1", "org-1", "http://127.0.0.1:1", url);
  }
};

// A wait that polls through `outcomes` in turn (the last one repeats).
struct Scripted {
  // Must hold at least one outcome: with none, `size() - 1` wraps to the largest number and the
  // poll would index an empty vector.
  std::vector<Outcome> outcomes;
  std::size_t polls = 0;
  int finishedRuns = 0;
  tfplugin::Result finishedResult = tfplugin::Ok();

  TaskWait Wait(milliseconds timeout = 1h) {
    TaskWait w;
    w.operation = "qel_sddc create";
    w.taskId = "task-1";
    w.timeout = timeout;
    // `polls` counts on past the end while the index stays at the last outcome. With three
    // outcomes, polls 0, 1, 2, 3 read entries 0, 1, 2, 2.
    w.poll = [this] { return outcomes[std::min(polls++, outcomes.size() - 1)]; };
    w.pollFailed = [](const std::string& text) { return "Error describing instance: " + text; };
    // The wait appends the status and, if the task gave an error, a colon and that text: "... in
    // state FAILED: no capacity in us-west-2a".
    w.notFinishedPrefix = "Expected instance to be created but was in state ";
    // Counting the runs shows both that a finished task triggers it and that a failed or canceled
    // one does not.
    w.onFinished = [this] {
      ++finishedRuns;
      return finishedResult;
    };
    return w;
  }
};

// One row per kind of outcome. Renewal is not set up here, so an unauthenticated poll is treated
// like any other failure about the task.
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
      {"a failed poll about the task ends the wait",
       {Status("STARTED"), Failure("com.zandor.plix.std.errors.not_found")},
       tfplugin::Ok(),
       "Error describing instance: com.zandor.plix.std.errors.not_found",
       2,
       0},
      {"an unavailable service is asked again",
       {Status("STARTED"), Failure("com.zandor.plix.std.errors.service_unavailable"),
        Failure("com.zandor.plix.std.errors.timed_out"), Status("FINISHED")},
       tfplugin::Ok(),
       "",
       4,
       1},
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
    // `polls` and `finishedRuns` are not named and so start from their defaults, giving each row
    // fresh counters.
    Scripted script{.outcomes = c.outcomes, .finishedResult = c.finishedResult};
    FakeClock clock;
    tfplugin::Context ctx;
    auto result = waitForTask(ctx, script.Wait(), clock.Clock());
    EXPECT_EQ(result.ok(), c.expectedError.empty());
    // Holds for successes too: their message is expected to be empty, as `expectedError` is.
    EXPECT_EQ(result.Message(), c.expectedError);
    // The last outcome repeats without end, so a wait that polled again after a terminal status
    // could still return the right message; the count is what reveals it.
    EXPECT_EQ(script.polls, c.polls);
    EXPECT_EQ(script.finishedRuns, c.finishedRuns);
  }
}

// Four scripted outcomes serve eight polls; from the fourth poll on, the empty status repeats
// until the limit.
TEST(TaskWaitTest, TimeoutReturnsTheLastNotFinishedMessageAfterTheRetryPauses) {
  Scripted script{.outcomes = {Status("STARTED"), Status("STARTED"), Status("IN_PROGRESS"), Status("")}};
  FakeClock clock;
  tfplugin::Context ctx;
  auto result = waitForTask(ctx, script.Wait(30s), clock.Clock());
  ASSERT_FALSE(result);
  // The last poll saw no status: the message names the empty state.
  EXPECT_EQ(result.Message(), "Expected instance to be created but was in state ");
  // The pause doubles from 500 ms and is capped at 10 s, so 8000 is followed by 10000 and not
  // 16000. The first six add up to 25500, and the last is cut to the 4500 left of the 30000.
  EXPECT_EQ(clock.pauses, (std::vector<long long>{500, 1000, 2000, 4000, 8000, 10000, 4500}));
  // One poll before each of the seven pauses and a last one when the limit is reached.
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
  // The stop comes during the first pause, so the clock's sleep returns false and no second poll
  // may follow.
  clock.onPause = [&] { signal->Stop(); };
  auto result = waitForTask(ctx, script.Wait(), clock.Clock());
  EXPECT_EQ(result.Message(),
            "stopped by the host while waiting: Expected instance to be created but was in state IN_PROGRESS");
  EXPECT_EQ(script.polls, 1u);
}

// The polls are scripted, so the new token does not itself make them succeed; what is checked is
// that the wait asks for a renewal and goes on polling.
TEST(TaskWaitTest, UnauthenticatedRenewsTheTokenAndPollsOn) {
  Console console;
  auto wrapper = console.Wrapper();
  Scripted script{.outcomes = {Status("STARTED"), Failure(kErrUnauthenticated), Status("IN_PROGRESS"),
                               Failure(kErrUnauthenticated), Status("FINISHED")}};
  FakeClock clock;
  tfplugin::Context ctx;
  auto wait = script.Wait();
  // A plain pointer: `wrapper` keeps the object alive until the test ends.
  wait.renewOnUnauthenticated = wrapper.get();
  auto result = waitForTask(ctx, wait, clock.Clock());
  ASSERT_TRUE(result) << result.Message();
  EXPECT_EQ(script.polls, 5u);
  EXPECT_EQ(script.finishedRuns, 1);
  // The first token at configure, one renewal per unauthenticated poll.
  EXPECT_EQ(console.issued, 3);
  // Each renewal is followed by a poll at once, without a pause.
  EXPECT_EQ(clock.pauses, (std::vector<long long>{500, 1000}));
}

// Each renewal succeeds, yet the next poll is unauthenticated again. The fake time moves only in
// pauses, so the 2 s limit can be reached only if such repeated renewals do pause in the end.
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
  // Set after `Wrapper()`, whose own token exchange has to succeed.
  console.refuse = true;
  Scripted script{.outcomes = {Status("STARTED"), Failure(kErrUnauthenticated), Status("FINISHED")}};
  FakeClock clock;
  tfplugin::Context ctx;
  auto wait = script.Wait();
  wait.renewOnUnauthenticated = wrapper.get();
  auto result = waitForTask(ctx, wait, clock.Clock());
  ASSERT_FALSE(result);
  // The renewal's error is returned as it is, without the prefix that `pollFailed` puts before a
  // failed poll.
  EXPECT_EQ(result.Message(),
            "Error authenticating in DALO: status code 400 trying to get dalo auth token. unknown refresh token");
  // The scripted FINISHED is never read.
  EXPECT_EQ(script.polls, 2u);
  EXPECT_EQ(script.finishedRuns, 0);
}

// The task service: each task look-up takes the next reply of `replies`
// (the last one repeats); "FINISHED" answers a finished task, "TASK" one in
// progress, a number that status with an error body, "GARBAGE" a 200 reply
// that is no task. The token endpoint answers `consoleStatus`.
class TaskService {
 public:
  // One server plays both the service and the console, so the handler sorts requests by path.
  // `server_` is the last member, which means all that the handler touches is built before it and
  // destroyed after it.
  explicit TaskService(std::vector<std::string> replies)
      : replies_(std::move(replies)), server_([this](const httplib::Request& req, httplib::Response& res) {
          if (req.path == kTokenPath) {
            if (consoleStatus != 200) {
              res.status = consoleStatus;
              res.set_content("console busy", "text/plain");
            } else {
              res.set_content(R"({"access_token":"token-)" + std::to_string(++issued) + R"("})", "application/json");
            }
            // Returning here keeps token requests from using up a reply or counting as a look-up.
            return;
          }
          // Any path but the token's counts as a look-up, whatever it asks for.
          Answer(replies_[std::min(lookups++, replies_.size() - 1)], res);
        }) {}

  // A wrapper whose calls are not retried by the HTTP client itself, so
  // that every reply reaches the wait.
  std::shared_ptr<ConnectorWrapper> Wrapper() const {
    plix::rest::HttpClientSettings settings;
    // One attempt means no repeat. With more, a 503 could be swallowed below the wait and the
    // look-up counts would no longer match the replies.
    settings.transientRetry.maxAttempts = 1;
    auto connector = NewClientConnectorByRefreshToken("refresh-1", server_.BaseUrl(), server_.BaseUrl(), settings);
    EXPECT_TRUE(connector.has_value()) << connector.error();
    return std::make_shared<ConnectorWrapper>(*connector, "refresh-1", "org-1", server_.BaseUrl(), server_.BaseUrl());
  }

  std::atomic<std::size_t> lookups{0};
  std::atomic<int> issued{0};
  std::atomic<int> consoleStatus{200};

 private:
  static void Answer(const std::string& reply, httplib::Response& res) {
    // Ends inside the open status string; the code below adds the status, the closing quote and
    // the brace.
    constexpr const char* kTaskJson =
        R"({"updated": "2024-01-02T03:04:05Z", "user_id": "u-1", "updated_by_user_id": "u-1",
            "created": "2024-01-02T03:04:05Z", "version": 1, "user_name": "someone@example.com",
            "id": "task-1", "status": ")";
    if (reply == "FINISHED" || reply == "TASK") {
      res.set_content(kTaskJson + std::string(reply == "TASK" ? "IN_PROGRESS" : "FINISHED") + "\"}",
                      "application/json");
    } else if (reply == "GARBAGE") {
      // Cut-off JSON under status 200: the request succeeds and only the parsing fails.
      res.set_content("[1, 2", "application/json");
    } else {
      // `std::stoi` throws on text that is no number, so a new keyword needs its own branch above.
      res.status = std::stoi(reply);
      res.set_content(R"({"error_code": "e", "error_messages": ["refused"]})", "application/json");
    }
  }

  std::vector<std::string> replies_;
  LocalServer server_;
};

// A wait that looks the task up through the wrapper, as the resources do.
TaskWait LookupWait(ConnectorWrapper& wrapper, milliseconds timeout) {
  TaskWait w;
  w.operation = "qel_sddc create";
  w.taskId = "task-1";
  w.timeout = timeout;
  // Shared because `poll` is a std::function, which must be copyable, and because the client has
  // to live as long as the callback.
  auto client = std::make_shared<services::orgs::DefaultTasksClient>(
      services::orgs::NewDefaultTasksClient(wrapper.RenewingConnector()));
  w.poll = [client]() -> Outcome {
    auto task = client->Get("org-1", "task-1");
    // The error is passed on whole, so that the wait can judge more than its text.
    if (!task) return std::unexpected(task.error());
    return taskProgressOf(*task);
  };
  w.pollFailed = [](const std::string& text) { return "Error describing instance: " + text; };
  w.notFinishedPrefix = "Expected instance to be created but was in state ";
  return w;
}

TEST(TaskWaitTest, FailuresThatSayNothingAboutTheTaskAreAskedAgain) {
  struct Case {
    const char* what;
    std::vector<std::string> replies;
    std::string expectedError;  // empty: success
    // 0 means not checked: for the long outages the number depends on how many pauses fit into the
    // time. A broken reply and a 500 give the same identifier, but only the former must end after
    // one look-up.
    std::size_t lookups;
  } cases[] = {
      {"busy or restarting service and proxies", {"TASK", "503", "502", "429", "504", "FINISHED"}, "", 6},
      {"a 500 now and then", {"500", "TASK", "500", "FINISHED"}, "", 4},
      {"an outage outlasting the wait ends with its own message",
       {"TASK", "503"},
       "Error describing instance: com.zandor.plix.std.errors.service_unavailable",
       0},
      {"a run of 500s past ten minutes ends the wait",
       {"TASK", "500"},
       "Error describing instance: com.zandor.plix.std.errors.internal_server_error",
       0},
      {"not found ends at once", {"TASK", "404"}, "Error describing instance: com.zandor.plix.std.errors.not_found", 2},
      {"a refused request ends at once",
       {"400"},
       "Error describing instance: com.zandor.plix.std.errors.invalid_request",
       1},
      {"forbidden ends at once", {"403"}, "Error describing instance: com.zandor.plix.std.errors.unauthorized", 1},
      {"a reply that is no task ends at once",
       {"GARBAGE"},
       "Error describing instance: com.zandor.plix.std.errors.internal_server_error",
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TaskService service(c.replies);
    auto wrapper = service.Wrapper();
    FakeClock clock;
    tfplugin::Context ctx;
    auto result = waitForTask(ctx, LookupWait(*wrapper, 1h), clock.Clock());
    EXPECT_EQ(result.ok(), c.expectedError.empty()) << result.Message();
    // The standard error's identifier, then what the fake service said.
    const std::string message = result.Message();
    // Either the bare identifier or the identifier followed by bracketed detail. Asking for " ["
    // stops a longer identifier with the same beginning from passing.
    EXPECT_TRUE(message == c.expectedError || message.starts_with(c.expectedError + " [")) << message;
    if (c.lookups != 0) {
      EXPECT_EQ(service.lookups, c.lookups);
    }
  }
}

// The limit of an hour lies far beyond the window, so it is the run of 500s that ends the wait and
// not the timeout.
TEST(TaskWaitTest, ARunOf500sEndsTheWaitAfterTheWindowNotBefore) {
  TaskService service({"TASK", "500"});
  auto wrapper = service.Wrapper();
  FakeClock clock;
  tfplugin::Context ctx;
  const auto start = clock.now;
  auto result = waitForTask(ctx, LookupWait(*wrapper, 1h), clock.Clock());
  ASSERT_FALSE(result);
  const auto waited = clock.now - start;
  EXPECT_GE(waited, kServerErrorWindow);
  // The run starts after the first pause of 500 ms and is judged only at a poll, up to 10 s late,
  // so 20 s leaves room for both.
  EXPECT_LT(waited, kServerErrorWindow + 20s);
}

TEST(TaskWaitTest, AnUnreachableServiceIsAskedUntilTheTimeout) {
  // The console answers; nothing listens at the service (port 1), so every
  // connection to it is refused.
  Console console;
  auto wrapper = console.Wrapper();
  FakeClock clock;
  tfplugin::Context ctx;
  // On the schedule of the 30 s test, 60 s holds ten pauses: 500, 1000, 2000, 4000, 8000, four of
  // 10000 and a last of 4500. The check below asks only for more than five.
  auto result = waitForTask(ctx, LookupWait(*wrapper, 60s), clock.Clock());
  EXPECT_EQ(result.Message(),
            "Error describing instance: com.zandor.plix.std.errors.service_unavailable [Service not available; GET "
            "\"http://127.0.0.1:1/qel/api/orgs/org-1/tasks/task-1\": connection refused] (the address comes from "
            "qel_url)");
  EXPECT_GT(clock.pauses.size(), 5u);
}

// The task service always says finished, while a second service fails the read with 503, 500 and
// then 404. The first two are retried and the 404 ends the wait, hence three runs.
TEST(TaskWaitTest, ReadAfterTheTaskFinishedIsRetriedThroughAnOutage) {
  TaskService service({"FINISHED"});
  auto wrapper = service.Wrapper();
  TaskService reads({"503", "500", "404"});
  auto readWrapper = reads.Wrapper();
  auto wait = LookupWait(*wrapper, 1h);
  // Only its `poll` is used, called directly; its limit plays no part.
  auto readWait = LookupWait(*readWrapper, 1h);
  int runs = 0;
  // The read: one look-up at the read service; it fails as that service answers.
  wait.onFinished = [&]() -> tfplugin::Result {
    ++runs;
    if (auto got = readWait.poll(); !got) return tfplugin::Fail("Error while getting the SDDC: " + got.error().Text());
    return tfplugin::Ok();
  };
  FakeClock clock;
  tfplugin::Context ctx;
  auto result = waitForTask(ctx, wait, clock.Clock());
  EXPECT_EQ(result.Message(), "Error while getting the SDDC: com.zandor.plix.std.errors.not_found");
  EXPECT_EQ(runs, 3);
}

TEST(TaskWaitTest, RenewalThatMeetsABusyConsoleIsTriedAgain) {
  TaskService service({"401", "401", "TASK", "FINISHED"});
  auto wrapper = service.Wrapper();
  // Set after `Wrapper()`, which needs a working console for the first token.
  service.consoleStatus = 503;
  auto wait = LookupWait(*wrapper, 1h);
  wait.renewOnUnauthenticated = wrapper.get();
  FakeClock clock;
  // The console recovers during the first pause. The first 401 costs that 500 ms, the second gets
  // a new token and goes straight on to TASK, and TASK costs the 1000 ms before FINISHED.
  clock.onPause = [&] { service.consoleStatus = 200; };
  tfplugin::Context ctx;
  auto result = waitForTask(ctx, wait, clock.Clock());
  ASSERT_TRUE(result) << result.Message();
  // The busy console cost one pause; the renewed call went on at once.
  EXPECT_EQ(clock.pauses, (std::vector<long long>{500, 1000}));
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
  // Values that are not set leave no trace in the line, and an empty status is put into words
  // instead of leaving a gap.
  EXPECT_EQ(taskProgressLine(wait, TaskProgress{}), "qel_sddc create: task task-1 is without a status");
}

}  // namespace
}  // namespace qel
