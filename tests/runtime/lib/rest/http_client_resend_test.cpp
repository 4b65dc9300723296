// When a request goes out more than once: an idempotent one after a
// transient failure or a dropped pooled connection, within its bounds; a
// POST, PATCH or DELETE never, whatever happens to it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include "runtime/lib/rest/call_cancellation.hpp"
#include "runtime/lib/rest/http_client.hpp"
#include "runtime/lib/rest/support/local_server.hpp"
#include "runtime/lib/rest/support/scripted_server.hpp"
#include "runtime/lib/rest/support/test_cancellation.hpp"
#include "runtime/lib/rest/transient_retry.hpp"

namespace plix::rest {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::LocalServer;
using testing::ScriptedServer;
using testing::TestCancellation;

HttpRequest Request(std::string method, std::string url) {
  HttpRequest request;
  request.method = std::move(method);
  request.url = std::move(url);
  // Reads the field, since the parameter has been moved from. The other methods carry a two-byte
  // body.
  if (request.method != "GET") request.body = "{}";
  return request;
}

// Short pauses, so that a test does not wait out the real backoff.
HttpClientSettings QuickRetries(int attempts = 4, std::chrono::milliseconds budget = 30s) {
  HttpClientSettings settings;
  // maxAttempts counts the first try too: 4 allows three more, and 1 turns these retries off.
  settings.transientRetry = {.maxAttempts = attempts, .firstPause = 10ms, .budget = budget};
  return settings;
}

// Answers `failures` requests with `status` (and Retry-After when given),
// then 200 "ok".
class FailsFirst {
 public:
  FailsFirst(int failures, int status, std::string retryAfter = "")
      : server_([this, failures, status, retryAfter](const httplib::Request&, httplib::Response& res) {
          // Counts each request, whether it is turned away or served. With failures = 2 the old
          // values 0 and 1 get the error status and 2 gets "ok", so Seen() ends at 3.
          if (seen_++ < failures) {
            res.status = status;
            // Without a value no header is sent, and the client falls back on its own backoff.
            if (!retryAfter.empty()) res.set_header("Retry-After", retryAfter);
            res.set_content("busy", "text/plain");
            return;
          }
          res.set_content("ok", "text/plain");
        }) {}
  std::string Url() const { return server_.BaseUrl() + "/x"; }
  int Seen() const { return seen_; }

 private:
  // Declared before server_, whose handler uses it: members are built in this order and destroyed
  // in reverse, so the counter exists for as long as the server does.
  std::atomic<int> seen_{0};
  LocalServer server_;
};

TEST(HttpClientResendTest, TransientRepliesAreRetriedOnlyForIdempotentRequests) {
  struct Case {
    const char* name;
    std::string method;
    int failures;
    int status;
    long finalStatus;
    int sent;
  };
  const Case cases[] = {
      {"GET behind two 503s", "GET", 2, 503, 200, 3},
      {"GET behind 429", "GET", 1, 429, 200, 2},
      {"GET behind 502", "GET", 1, 502, 200, 2},
      {"GET behind 504", "GET", 1, 504, 200, 2},
      {"PUT behind 503", "PUT", 1, 503, 200, 2},
      {"GET that keeps failing: four tries, then the last reply", "GET", 10, 503, 503, 4},
      {"POST behind 503 is sent once", "POST", 1, 503, 503, 1},
      {"PATCH behind 503 is sent once", "PATCH", 1, 503, 503, 1},
      {"DELETE behind 503 is sent once", "DELETE", 1, 503, 503, 1},
      {"500 is no transient failure", "GET", 1, 500, 500, 1},
      {"404 is an answer", "GET", 1, 404, 404, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new server for each row, so its count starts at zero.
    FailsFirst server(c.failures, c.status);
    auto response = HttpClient(QuickRetries()).Do(Request(c.method, server.Url()));
    // An error status is still a response and not a transport failure, so this holds in the rows
    // that end on 503, 500 or 404 as well.
    ASSERT_TRUE(response.has_value()) << response.error().message;
    EXPECT_EQ(response->status, c.finalStatus);
    EXPECT_EQ(server.Seen(), c.sent);
  }
}

TEST(HttpClientResendTest, RetryAfterSetsThePauseWithinTheBudget) {
  struct Case {
    const char* name;
    std::string retryAfter;
    std::chrono::milliseconds budget;
    long finalStatus;
    int sent;
    std::chrono::milliseconds atLeast;
    std::chrono::milliseconds within;
  };
  // The rows differ in whether the pause asked for can be used. 60 s does not fit a budget of 5 s,
  // so the client does not wait a shorter time but hands back the 503 at once. A value it cannot
  // read counts as none, and the first pause of 10 ms applies, hence the bound of 500 ms.
  const Case cases[] = {
      {"one second asked and waited", "1", 30s, 200, 2, 900ms, 2500ms},
      {"more than the budget: the reply at once", "60", 5s, 503, 1, 0ms, 500ms},
      {"unreadable: the backoff", "soon", 30s, 200, 2, 0ms, 500ms},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FailsFirst server(1, 503, c.retryAfter);
    const auto start = Clock::now();
    auto response = HttpClient(QuickRetries(4, c.budget)).Do(Request("GET", server.Url()));
    const auto took = Clock::now() - start;
    ASSERT_TRUE(response.has_value()) << response.error().message;
    EXPECT_EQ(response->status, c.finalStatus);
    EXPECT_EQ(server.Seen(), c.sent);
    EXPECT_GE(took, c.atLeast);
    EXPECT_LT(took, c.within);
  }
}

TEST(HttpClientResendTest, RetryAfterReadsSecondsAndDates) {
  // The dates in the table and RetryAfter itself use this one moment, so the result does not
  // depend on how long the earlier rows took.
  const auto now = std::chrono::system_clock::now();
  auto httpDate = [](std::chrono::system_clock::time_point at) {
    const std::time_t t = std::chrono::system_clock::to_time_t(at);
    std::tm tm{};
    // HTTP dates are in GMT, so the local time zone must not enter. They carry whole seconds only,
    // which is why the row for 20 s ahead accepts 18 s to 21 s.
    gmtime_r(&t, &tm);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &tm);
    return std::string(text);
  };
  struct Case {
    std::string value;
    std::optional<std::chrono::milliseconds> low, high;  // none: no pause asked
  };
  // A count of seconds that does not fit 64 bits is capped at 365 days, and a date in the past
  // means a pause of zero. A sign, a fraction or a word gives no pause at all, which is a
  // different result from zero: the client then uses its backoff.
  const Case cases[] = {
      {"5", 5s, 5s},
      {"0", 0ms, 0ms},
      {"99999999999999999999", std::chrono::hours(24 * 365), std::chrono::hours(24 * 365)},
      {httpDate(now + 20s), 18s, 21s},
      {httpDate(now - 1h), 0ms, 0ms},
      {"", std::nullopt, std::nullopt},
      {"-3", std::nullopt, std::nullopt},
      {"1.5", std::nullopt, std::nullopt},
      {"later", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    HttpHeaders headers;
    headers.Set("Retry-After", c.value);
    const auto pause = RetryAfter(headers, now);
    ASSERT_EQ(pause.has_value(), c.low.has_value());
    // Rows that expect no pause have no bounds either, so low and high must not be read.
    if (!pause) continue;
    EXPECT_GE(*pause, *c.low);
    EXPECT_LE(*pause, *c.high);
  }
  EXPECT_FALSE(RetryAfter(HttpHeaders(), now).has_value());
}

// The connection is reset after the request on the first `resets`
// connections; later ones get "ok".
class ResetsFirst {
 public:
  explicit ResetsFirst(int resets)
      : server_([this, resets](int conn, const std::atomic<bool>&) {
          // The request is read before the connection breaks, so seen_ counts copies that really
          // arrived.
          ScriptedServer::ReadHead(conn);
          ++seen_;
          // Connections() already includes this one. With resets = 2 the first and second are
          // reset and the third is answered.
          if (server_.Connections() <= resets) {
            ScriptedServer::ResetOnClose(conn);
            return;
          }
          // The handler returns after one reply, so the client is told not to keep the connection
          // for another request.
          ScriptedServer::Send(conn, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
        }) {}
  std::string Url() const { return server_.BaseUrl() + "/x"; }
  int Seen() const { return seen_; }

 private:
  std::atomic<int> seen_{0};
  ScriptedServer server_;
};

TEST(HttpClientResendTest, ResetConnectionsAreRetriedOnlyForIdempotentRequests) {
  {
    // Two resets and one answer need three tries, within the four that QuickRetries allows.
    ResetsFirst server(2);
    auto response = HttpClient(QuickRetries()).Do(Request("GET", server.Url()));
    ASSERT_TRUE(response.has_value()) << response.error().message;
    EXPECT_EQ(response->body, "ok");
    EXPECT_EQ(server.Seen(), 3);
  }
  for (const char* method : {"POST", "PATCH", "DELETE"}) {
    SCOPED_TRACE(method);
    // A second copy would be answered with "ok", so a request wrongly sent again would show up
    // both as a success and as a count of 2.
    ResetsFirst server(1);
    auto response = HttpClient(QuickRetries()).Do(Request(method, server.Url()));
    ASSERT_FALSE(response.has_value());
    EXPECT_NE(response.error().message.find("reset"), std::string::npos) << response.error().message;
    EXPECT_EQ(server.Seen(), 1);
  }
}

TEST(HttpClientResendTest, APauseEndsAtOnceOnCancellation) {
  // The 20 s asked for fit the 30 s budget, so the client does enter the pause, and the
  // cancellation finds it there.
  FailsFirst server(1, 503, "20");
  TestCancellation cancellation;
  std::thread canceller([&] {
    std::this_thread::sleep_for(300ms);
    cancellation.Cancel();
  });
  const ScopedCallCancellation scope(cancellation);
  const auto start = Clock::now();
  auto response = HttpClient(QuickRetries()).Do(Request("GET", server.Url()));
  const auto took = Clock::now() - start;
  // Joined before the first ASSERT, which may leave the test early; a std::thread still joinable
  // at that point would end the program.
  canceller.join();
  ASSERT_FALSE(response.has_value());
  EXPECT_EQ(response.error().kind, TransportFailure::kCancelled) << response.error().message;
  // The message keeps the reply that led to the pause, so the caller can tell why the request was
  // waiting.
  EXPECT_NE(response.error().message.find("status 503"), std::string::npos) << response.error().message;
  EXPECT_LT(took, 1s);
  EXPECT_EQ(server.Seen(), 1);
}

TEST(HttpClientResendTest, NoPauseRunsPastTheCallersDeadline) {
  // A pause of 2 s cannot end before a deadline 1 s away. The client then returns the 503 it
  // already has, instead of waiting and failing with a time limit.
  FailsFirst server(1, 503, "2");
  TestCancellation cancellation;
  cancellation.SetDeadline(Clock::now() + 1s);
  const ScopedCallCancellation scope(cancellation);
  const auto start = Clock::now();
  auto response = HttpClient(QuickRetries()).Do(Request("GET", server.Url()));
  ASSERT_TRUE(response.has_value()) << response.error().message;
  EXPECT_EQ(response->status, 503);
  EXPECT_LT(Clock::now() - start, 500ms);
  EXPECT_EQ(server.Seen(), 1);
}

// Answers only the very first request, keeping its connection open; every
// later one, on that connection or a new one, is read and then dropped
// unanswered, as by a server that did the work and died before replying.
class AnswersOnlyTheFirstRequest {
 public:
  AnswersOnlyTheFirstRequest()
      : server_([this](int conn, const std::atomic<bool>& stopping) {
          // Goes round again after the first reply, so that a second request on the same
          // connection is read as well. This is how a request comes to meet a pooled connection
          // that dies under it.
          while (!stopping) {
            if (!ReadRequest(conn, stopping)) return;
            // The old value decides: 0 is the first request and gets its reply. For any later one
            // the handler returns, which drops the connection with the request already counted.
            if (seen_++ > 0) return;
            ScriptedServer::Send(conn, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfirst");
          }
        }) {}
  std::string BaseUrl() const { return server_.BaseUrl(); }
  int Seen() const { return seen_; }

 private:
  // One request head and its announced body; false when the peer closed
  // or the server stops first.
  static bool ReadRequest(int conn, const std::atomic<bool>& stopping) {
    std::string data;
    char buffer[4096];
    for (;;) {
      // Searches all the data gathered so far, as head and body may arrive in any number of
      // pieces.
      const auto headEnd = data.find("\r\n\r\n");
      if (headEnd != std::string::npos) {
        const auto at = data.find("Content-Length: ");
        // 16 is the length of "Content-Length: ", and stoul stops at the line end after the
        // digits. Without the header the body counts as empty.
        const std::size_t length = at == std::string::npos ? 0 : std::stoul(data.substr(at + 16));
        // The 4 is the blank line that ends the head. With a body of "{}" the request is complete
        // at headEnd + 6 bytes.
        if (data.size() >= headEnd + 4 + length) return true;
      }
      pollfd p{conn, POLLIN, 0};
      if (stopping) return false;
      // Waits in steps of 20 ms, so that a stopping server is noticed soon even when the peer
      // sends nothing.
      if (::poll(&p, 1, 20) == 0) continue;
      const ssize_t n = ::recv(conn, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      data.append(buffer, static_cast<std::size_t>(n));
    }
  }

  std::atomic<int> seen_{0};
  ScriptedServer server_;
};

// A request that finds its pooled connection dead goes out once more on a
// new one only when it is idempotent; a POST, PATCH or DELETE is never on a
// pooled connection, and what its own connection does to it is reported.
TEST(HttpClientResendTest, ARequestThatMayHaveBeenActedOnIsNeverSentTwice) {
  struct Case {
    const char* method;
    int sent;  // copies of the second request that arrived
  };
  // GET and PUT arrive twice, once on the pooled connection and once on a new one. That one is
  // dropped too, and no third copy follows.
  const Case cases[] = {{"GET", 2}, {"PUT", 2}, {"POST", 1}, {"PATCH", 1}, {"DELETE", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    AnswersOnlyTheFirstRequest server;
    const HttpClient client(QuickRetries(1));  // no transient retries: the resend alone
    // A GET in each row, whatever the method under test: its reply leaves an open connection in
    // the client for the second request to find.
    auto first = client.Do(Request("GET", server.BaseUrl() + "/a"));
    ASSERT_TRUE(first.has_value()) << first.error().message;
    auto second = client.Do(Request(c.method, server.BaseUrl() + "/b"));
    // The copy sent again gets no answer either, so the call fails for each method and only the
    // count tells them apart.
    ASSERT_FALSE(second.has_value());
    // Takes off the first request, which was answered.
    EXPECT_EQ(server.Seen() - 1, c.sent);
  }
}

}  // namespace
}  // namespace plix::rest
