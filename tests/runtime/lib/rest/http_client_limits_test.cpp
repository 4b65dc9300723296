// Peers that would hang a call forever, and callers that give up on it:
// each call ends with its own failure kind well within its limit.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <zlib.h>

#include "runtime/lib/rest/call_cancellation.hpp"
#include "runtime/lib/rest/exchange_record.hpp"
#include "runtime/lib/rest/http_client.hpp"
#include "runtime/lib/rest/support/local_server.hpp"
#include "runtime/lib/rest/support/raw_capture_server.hpp"
#include "runtime/lib/rest/support/scripted_server.hpp"
#include "runtime/lib/rest/support/test_cancellation.hpp"

namespace plix::rest {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::ScriptedServer;
using testing::TestCancellation;

// The two limits are set apart so that a test can make either one the nearer. An overall limit of
// 0 ms does not end a call at once: the first hung-peer row uses it and runs on to its stall
// limit.
HttpClientSettings Limits(std::chrono::milliseconds overall, std::chrono::milliseconds stall) {
  HttpClientSettings settings;
  settings.timeout = overall;
  settings.stallTimeout = stall;
  settings.connectTimeout = 5s;
  // A reset is tried again (http_client_resend_test.cpp); here only its
  // end counts, so the pauses are short.
  settings.transientRetry.firstPause = 10ms;
  return settings;
}

HttpRequest Get(const std::string& url) {
  HttpRequest request;
  request.method = "GET";
  request.url = url;
  return request;
}

std::string SilentUrl(const testing::SilentListener& listener) {
  return "http://127.0.0.1:" + std::to_string(listener.Port()) + "/x";
}

// Sends a reply head announcing a long body, then one byte a second.
void DripOneByteASecond(int conn, const std::atomic<bool>& stopping) {
  ScriptedServer::ReadHead(conn);
  ScriptedServer::Send(conn, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
  // At this rate the announced 100000 bytes would take more than a day, so the client has to give
  // up first. The loop ends as soon as Pause or Send returns false.
  while (ScriptedServer::Pause(1s, stopping) && ScriptedServer::Send(conn, "x")) {
  }
}

// The head is read first, so the reset falls on a request that has already arrived, unlike a
// refused connection.
void ResetAfterTheRequest(int conn, const std::atomic<bool>&) {
  ScriptedServer::ReadHead(conn);
  ScriptedServer::ResetOnClose(conn);
}

TEST(HttpClientLimitsTest, HungPeersEndWithinTheirLimit) {
  testing::SilentListener silent;
  ScriptedServer drip(DripOneByteASecond);
  ScriptedServer reset(ResetAfterTheRequest);
  struct Case {
    const char* name;
    std::string url;
    HttpClientSettings settings;
    TransportFailure kind;
    const char* text;  // in the failure's message
    // Lies above the limit that should end the call and far below the 30 s one set beside it, so a
    // call ended by the wrong limit fails on time as well as on kind.
    std::chrono::milliseconds within;
  };
  const Case cases[] = {
      {"accepts and never answers: the stall limit", SilentUrl(silent), Limits(0ms, 1s), TransportFailure::kStalled,
       "the stall limit", 4s},
      {"never answers, overall limit nearer", SilentUrl(silent), Limits(500ms, 30s),
       TransportFailure::kTimeLimitExceeded, "timed out", 3s},
      // Its status came, so the overall limit broke off the reply's body.
      {"drips a byte a second: the overall limit", drip.BaseUrl() + "/x", Limits(1500ms, 30s),
       TransportFailure::kResponseBody, "timed out", 4s},
      {"resets the connection", reset.BaseUrl() + "/x", Limits(30s, 30s), TransportFailure::kOther, "reset", 3s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto start = Clock::now();
    auto response = HttpClient(c.settings).Do(Get(c.url));
    const auto took = Clock::now() - start;
    ASSERT_FALSE(response.has_value());
    EXPECT_EQ(response.error().kind, c.kind) << response.error().message;
    EXPECT_NE(response.error().message.find(c.text), std::string::npos) << response.error().message;
    EXPECT_NE(response.error().message.find(c.url), std::string::npos) << response.error().message;
    EXPECT_LT(took, c.within);
  }
}

std::string Deflated(std::size_t zeros) {
  const std::string plain(zeros, '\0');
  // compress needs room for the worst case, which compressBound gives. It then writes the real
  // length back into size, and the resize cuts off the unused tail. Equal bytes pack to about a
  // thousandth, so 1 MiB of zeros becomes roughly 1 KiB, far below kLimit.
  uLongf size = compressBound(plain.size());
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(plain.data()), plain.size());
  packed.resize(size);
  return packed;
}

// A reply body beyond the limit fails the call, however it comes: with its
// length announced, in chunks of unknown total, or small on the wire and
// large once inflated. One at the limit is whole.
constexpr std::size_t kLimit = 64 * 1024;

TEST(HttpClientLimitsTest, RepliesBeyondTheSizeLimitFail) {
  const std::string packed = Deflated(1024 * 1024);
  testing::LocalServer server([&](const httplib::Request& req, httplib::Response& res) {
    if (req.path == "/at-limit") res.set_content(std::string(kLimit, 'a'), "text/plain");
    if (req.path == "/announced") res.set_content(std::string(kLimit + 1, 'a'), "text/plain");
    if (req.path == "/chunked") {
      res.set_chunked_content_provider("text/plain", [](std::size_t offset, httplib::DataSink& sink) {
        // The offset is what has been written so far, so a client that kept reading would get 64
        // chunks of 4096 bytes, 262144 in all. No total is sent ahead, so the client can notice
        // the excess only by counting what arrives.
        if (offset >= 4 * kLimit) {
          sink.done();
          return true;
        }
        const std::string chunk(4096, 'b');
        return sink.write(chunk.data(), chunk.size());
      });
    }
    if (req.path == "/inflating") {
      // The body is packed already, so the coding is announced by hand. What crosses the wire
      // stays below the limit; only the inflated 1 MiB exceeds it.
      res.set_header("Content-Encoding", "deflate");
      res.set_content(packed, "application/octet-stream");
    }
  });
  HttpClientSettings settings;
  settings.maxReplyBytes = kLimit;
  // One client makes all four calls, so a reply broken off for its size must leave it fit for the
  // next call.
  const HttpClient client(settings);

  auto whole = client.Do(Get(server.BaseUrl() + "/at-limit"));
  ASSERT_TRUE(whole.has_value()) << whole.error().message;
  EXPECT_EQ(whole->body.size(), kLimit);
  for (const char* path : {"/announced", "/chunked", "/inflating"}) {
    SCOPED_TRACE(path);
    auto response = client.Do(Get(server.BaseUrl() + path));
    ASSERT_FALSE(response.has_value());
    EXPECT_EQ(response.error().kind, TransportFailure::kReplyTooLarge) << response.error().message;
    // 65536 is kLimit written out, so a change to kLimit has to be made in this text too.
    EXPECT_NE(response.error().message.find("larger than 65536 bytes (the reply size limit)"), std::string::npos)
        << response.error().message;
  }
}

TEST(HttpClientLimitsTest, DefaultsBoundEveryCall) {
  // Built without any setting, as by a caller who gives no thought to limits. Each value has to be
  // above zero, because a zero timeout leaves a call without an overall limit.
  const HttpClientSettings defaults;
  EXPECT_GT(defaults.timeout.count(), 0);
  EXPECT_GT(defaults.stallTimeout.count(), 0);
  EXPECT_GT(defaults.connectTimeout.count(), 0);
  EXPECT_GT(defaults.keepAliveIdle.count(), 0);
  EXPECT_GT(defaults.maxReplyBytes, 0u);
}

TEST(HttpClientLimitsTest, ACancelledCallerSendsNothing) {
  testing::RawCaptureServer server;
  TestCancellation cancellation;
  cancellation.Cancel();
  // Do takes no cancellation argument. The scope makes this one current for the calls that follow
  // on this thread, and here it is cancelled before the call begins.
  const ScopedCallCancellation scope(cancellation);
  auto response = HttpClient().Do(Get(server.BaseUrl() + "/x"));
  ASSERT_FALSE(response.has_value());
  EXPECT_EQ(response.error().kind, TransportFailure::kCancelled) << response.error().message;
  EXPECT_TRUE(server.Requests().empty());
}

TEST(HttpClientLimitsTest, TheCallersDeadlineBoundsTheCall) {
  testing::SilentListener silent;
  TestCancellation cancellation;
  const auto deadline = Clock::now() + 500ms;
  cancellation.SetDeadline(deadline);
  const ScopedCallCancellation scope(cancellation);
  const auto start = Clock::now();
  // The client's own limits are 60 s, so only the caller's deadline, 500 ms away, can end this
  // call in less than 3 s.
  auto response = HttpClient(Limits(60s, 60s)).Do(Get(SilentUrl(silent)));
  ASSERT_FALSE(response.has_value());
  EXPECT_EQ(response.error().kind, TransportFailure::kTimeLimitExceeded) << response.error().message;
  EXPECT_LT(Clock::now() - start, 3s);

  // Once the deadline has passed, nothing more is sent. (libcurl's timer
  // may end the first call a moment before the deadline itself.)
  std::this_thread::sleep_until(deadline + 20ms);
  testing::RawCaptureServer server;
  // The scope is still in force, so this call starts with its deadline behind it and must fail
  // before the server sees a request.
  auto late = HttpClient().Do(Get(server.BaseUrl() + "/x"));
  ASSERT_FALSE(late.has_value());
  EXPECT_EQ(late.error().kind, TransportFailure::kTimeLimitExceeded) << late.error().message;
  EXPECT_TRUE(server.Requests().empty());
}

// A stop or the caller's deadline ends a request that changes something
// only until it is underway; sent, it runs to its reply or the client's own
// limit, so that the caller learns whether the server acted.
TEST(HttpClientLimitsTest, ARequestThatChangesSomethingRunsToItsOwnLimitOnceSent) {
  struct Case {
    const char* method;
    // Overrides what the method suggests: the POST that sets it is ended by a cancellation just as
    // a GET is, while the other POSTs run on.
    bool changesNothing;
    bool byDeadline;  // the caller's deadline passes; else the caller cancels
    TransportFailure kind;
    bool runsToTheLimit;
    // Filled by the call.
    std::expected<HttpResponse, TransportError> response = std::unexpected(TransportError{});
    Clock::duration took{};
    bool sentWithoutReply = false;
  } cases[] = {
      {"GET", false, false, TransportFailure::kCancelled, false},
      {"GET", false, true, TransportFailure::kTimeLimitExceeded, false},
      {"POST", false, false, TransportFailure::kTimeLimitExceeded, true},
      {"POST", false, true, TransportFailure::kTimeLimitExceeded, true},
      {"PATCH", false, false, TransportFailure::kTimeLimitExceeded, true},
      {"DELETE", false, false, TransportFailure::kTimeLimitExceeded, true},
      {"POST", true, false, TransportFailure::kCancelled, false},
  };
  // The transport looks at a cancellation about once a second while
  // nothing moves, so the cases run side by side.
  static constexpr std::chrono::milliseconds kOwnLimit{3000};
  // Each thread fills only its own element of cases, and the elements are read after all threads
  // have joined, so no lock is needed.
  std::vector<std::thread> calls;
  for (auto& c : cases) {
    calls.emplace_back([&c] {
      // Listener, cancellation and scope belong to the thread that makes the call, so one case
      // cannot stop another.
      testing::SilentListener silent;
      TestCancellation cancellation;
      if (c.byDeadline) cancellation.SetDeadline(Clock::now() + 300ms);
      const ScopedCallCancellation scope(cancellation);
      // Runs in both modes but cancels only when no deadline is set. The 300 ms let the request
      // reach the listener first, since the rule under test begins once it is sent.
      std::thread stopper([&] {
        std::this_thread::sleep_for(300ms);
        if (!c.byDeadline) cancellation.Cancel();
      });
      HttpRequest request = Get(SilentUrl(silent));
      request.method = c.method;
      // method is a plain pointer, so one side becomes a std::string to compare the characters and
      // not the addresses.
      request.body = c.method == std::string("GET") ? "" : "{}";
      request.changesNothing = c.changesNothing;
      const ScopedExchangeRecord record;
      const auto start = Clock::now();
      c.response = HttpClient(Limits(kOwnLimit, 60s)).Do(request);
      c.took = Clock::now() - start;
      c.sentWithoutReply = record.AnySentWithoutReply();
      // The stopper uses cancellation by reference and has to finish before that object is
      // destroyed. Destroying a std::thread that is still joinable would also end the program.
      stopper.join();
    });
  }
  for (auto& call : calls) call.join();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + (c.changesNothing ? " changing nothing" : "") +
                 (c.byDeadline ? " past the deadline" : " cancelled"));
    ASSERT_FALSE(c.response.has_value());
    EXPECT_EQ(c.response.error().kind, c.kind) << c.response.error().message;
    // The two bounds do not overlap. A request that runs on takes at least 3000 - 100 = 2900 ms,
    // the slack being for a timer that fires early. A stopped one ends below 2500 ms: 300 ms until
    // the stop, up to about a second until the transport looks, and some delay.
    if (c.runsToTheLimit) {
      EXPECT_GE(c.took, kOwnLimit - 100ms);
    } else {
      EXPECT_LT(c.took, 2500ms);
    }
    // Holds for the stopped requests too: they had gone out before the stop came, and no reply
    // followed.
    EXPECT_TRUE(c.sentWithoutReply);
  }
}

TEST(HttpClientLimitsTest, TheExchangeRecordTellsARefusalALostReplyAndAnAnswerApart) {
  testing::SilentListener silent;
  testing::LocalServer busy([](const httplib::Request&, httplib::Response& res) { res.status = 503; });
  ScriptedServer reset(ResetAfterTheRequest);
  HttpRequest post = Get("");
  post.method = "POST";
  struct Case {
    const char* what;
    std::string url;
    // Stays 0 when no reply came. A 503 is an answer, so that row has a status and no failure.
    long status;
    std::optional<TransportFailure> failure;
    bool sentWithoutReply;
    // Set only for the reset. A time limit also leaves the request without a reply, but there the
    // client gave up on a connection that still stood.
    bool broke;
  } cases[] = {
      {"nothing listens", "http://127.0.0.1:1/x", 0, TransportFailure::kConnectionRefused, false, false},
      {"no reply in time", SilentUrl(silent), 0, TransportFailure::kTimeLimitExceeded, true, false},
      {"an answer", busy.BaseUrl() + "/x", 503, std::nullopt, false, false},
      {"a reset", reset.BaseUrl() + "/x", 0, TransportFailure::kOther, true, true},
  };
  // Open through the whole loop, so it sees all four calls, while the record inside the loop
  // starts anew for each.
  const ScopedExchangeRecord outer;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    post.url = c.url;
    const ScopedExchangeRecord record;
    // A new record is empty even when the enclosing one already holds the outcomes of earlier
    // rounds.
    EXPECT_FALSE(record.Last().has_value());
    (void)HttpClient(Limits(500ms, 60s)).Do(post);
    ASSERT_TRUE(record.Last().has_value());
    const ExchangeOutcome& outcome = *record.Last();
    EXPECT_EQ(outcome.method, "POST");
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.failure, c.failure);
    EXPECT_EQ(outcome.SentWithoutReply(), c.sentWithoutReply);
    EXPECT_EQ(record.AnySentWithoutReply(), c.sentWithoutReply);
    EXPECT_EQ(outcome.connectionBroke, c.broke);
    EXPECT_EQ(outer.Last()->status, c.status) << "the enclosing scope records it too";
  }
  // Two of the four calls went out and got no reply: the one that ran out of time and the one that
  // was reset.
  EXPECT_TRUE(outer.AnySentWithoutReply());
}

// Leaving a scope has to bring back the cancellation that was current before it. If it only
// cleared it, the rest of the enclosing work would run without its stop and its deadline.
TEST(HttpClientLimitsTest, ScopesNestAndRestore) {
  TestCancellation outer;
  TestCancellation inner;
  EXPECT_EQ(CurrentCallCancellation(), nullptr);
  {
    const ScopedCallCancellation a(outer);
    {
      const ScopedCallCancellation b(inner);
      EXPECT_EQ(CurrentCallCancellation(), &inner);
    }
    EXPECT_EQ(CurrentCallCancellation(), &outer);
  }
  EXPECT_EQ(CurrentCallCancellation(), nullptr);
}

// A call hung on a silent peer, cancelled from another thread, returns
// promptly; a call of another thread on the same client is untouched.
TEST(HttpClientLimitsConcurrencyTest, CancellingOneCallEndsItAndOnlyIt) {
  testing::SilentListener silent;
  testing::LocalServer slow([](const httplib::Request&, httplib::Response& res) {
    // The reply is due after 1500 ms and the neighbour is cancelled after about 300 ms, so this
    // call is still waiting when that happens.
    std::this_thread::sleep_for(1500ms);
    res.set_content("done", "text/plain");
  });
  // Both threads share this client. With limits of 60 s, only the cancellation can explain an
  // early end.
  const HttpClient client(Limits(60s, 60s));
  TestCancellation hungCancellation;
  TestCancellation otherCancellation;
  // Both results start as errors, so a call that never stored its outcome cannot pass for a
  // success.
  std::expected<HttpResponse, TransportError> hung = std::unexpected(TransportError{});
  std::expected<HttpResponse, TransportError> other = std::unexpected(TransportError{});
  std::atomic<bool> hungReturned{false};
  Clock::duration hungTook{};

  std::thread hungCall([&] {
    const ScopedCallCancellation scope(hungCancellation);
    const auto start = Clock::now();
    hung = client.Do(Get(SilentUrl(silent)));
    hungTook = Clock::now() - start;
    // Atomic because the main thread reads it while this one may still run. The plain variables
    // above are read only after the join.
    hungReturned = true;
  });
  std::thread otherCall([&] {
    const ScopedCallCancellation scope(otherCancellation);
    other = client.Do(Get(slow.BaseUrl() + "/slow"));
  });
  // Gives the hung call time to get underway. It must still be waiting at the check below, or the
  // cancellation would prove nothing.
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(hungReturned);
  const auto cancelledAt = Clock::now();
  hungCancellation.Cancel();
  hungCall.join();
  const auto afterCancel = Clock::now() - cancelledAt;
  otherCall.join();

  ASSERT_FALSE(hung.has_value());
  EXPECT_EQ(hung.error().kind, TransportFailure::kCancelled) << hung.error().message;
  EXPECT_NE(hung.error().message.find("cancelled"), std::string::npos) << hung.error().message;
  // Leaves room for two of the transport's looks at the cancellation, about a second apart, and
  // some delay.
  EXPECT_LT(afterCancel, 2500ms);
  // The thread takes its start time a little after the main thread begins its 300 ms sleep, so the
  // bound is set somewhat lower.
  EXPECT_GT(hungTook, 250ms);
  ASSERT_TRUE(other.has_value()) << other.error().message;
  EXPECT_EQ(other->body, "done");
}

}  // namespace
}  // namespace plix::rest
