// Requests meant to break the simulator: bodies nested far too deep, bytes
// that are not UTF-8 with the request log on, numbers far out of range for
// the admin endpoint and the API. Each is answered with a clear 400 (or
// 413), and the simulator keeps serving.
#include <chrono>
#include <fstream>
#include <future>
#include <string>

#include "sim/json_input.hpp"
#include "sim/routes.hpp"
#include "sim/utf8.hpp"
#include "sim_fixture.hpp"

namespace qelsim::testing {
namespace {

// Sends requests built to break the server and checks for a clear refusal, unchanged state and a
// server that still answers. The fixture starts the server with the request log on, so the hostile
// bytes also pass through the code that writes the log, and the tests read that file back. Most
// tests end with expect_still_serving(), which makes one admin and one API request. The last two
// tests call the nesting and UTF-8 checks directly, without a server.
std::string nested_arrays(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The innermost value is the number 1, so the depth counts objects alone: a depth of 2 gives
// {"a":{"a":1}}.
std::string nested_objects(size_t depth) {
  std::string text;
  for (size_t i = 0; i < depth; ++i) text += "{\"a\":";
  return text + "1" + std::string(depth, '}');
}

class HostileInput : public SimFixture {
 protected:
  // Starts the server with its own options in place of the base class's SetUp.
  void SetUp() override {
    start(options([&](ServerOptions& o) { o.requestLog = dir_.path("requests.jsonl"); }));
  }

  void expect_still_serving() {
    EXPECT_EQ(admin("GET", "/_sim/health").status, 200);
    EXPECT_EQ(get(org_path()).status, 200);
  }

  // Every line of the request log, each of which must be JSON.
  std::vector<json> log_entries() {
    std::ifstream in(dir_.path("requests.jsonl"));
    std::vector<json> out;
    for (std::string line; std::getline(in, line);) {
      // The last argument turns exceptions off: a broken line becomes a discarded value, which the
      // check below reports together with the start of the line.
      out.push_back(json::parse(line, nullptr, false));
      EXPECT_FALSE(out.back().is_discarded()) << line.substr(0, 200);
    }
    return out;
  }

  // Googletest builds a new fixture object for each test, so a test finds only its own requests in
  // the log.
  TempDir dir_;
};

TEST_F(HostileInput, BodiesNestedTooDeepAreRefused) {
  std::string sddc = create_ready_sddc();
  // The limit is written out in this text, while the bodies use kMaxJsonNesting. Changing the
  // constant means changing the message here too.
  const std::string deepMessage = "The request body nests objects and arrays deeper than 64 levels.";
  struct Case {
    const char* what;
    std::string method;
    std::string path;
    std::string body;
  } cases[] = {
      {"arrays, 100,000 deep, on creation", "POST", org_path("/sddcs"), nested_arrays(100000)},
      {"objects, 100,000 deep, on creation", "POST", org_path("/sddcs"), nested_objects(100000)},
      {"one level past the limit", "PATCH", org_path("/sddcs/" + sddc), nested_objects(kMaxJsonNesting + 1)},
      {"on a host change", "POST", org_path("/sddcs/" + sddc + "/hyxs?action=add"), nested_arrays(100000)},
      {"on the admin endpoint", "POST", "/_sim/faults", nested_objects(100000)},
  };
  for (const auto& c : cases) {
    // The body is sent as plain text, since building it as a json value first would put the same
    // deep nesting on the test itself.
    Reply r = call_text(c.method, c.path, c.body);
    EXPECT_EQ(r.status, 400) << c.what;
    EXPECT_EQ(r.body["error_messages"][0], deepMessage) << c.what;
  }
  // At the limit the body is read; here it fails for its shape only.
  Reply atLimit = call_text("PATCH", org_path("/sddcs/" + sddc), nested_objects(kMaxJsonNesting));
  EXPECT_EQ(atLimit.status, 400);
  EXPECT_NE(atLimit.body["error_messages"][0], deepMessage);
  // The log keeps a deep body as text.
  bool loggedAsText = false;
  // Equality with a string shows that the log holds the body as one JSON string and not as 100,000
  // nested arrays, which would make the log line itself too deep to read.
  for (const auto& entry : log_entries()) loggedAsText = loggedAsText || entry["body"] == nested_arrays(100000);
  EXPECT_TRUE(loggedAsText);
  expect_still_serving();
}

TEST_F(HostileInput, BytesThatAreNotUtf8AreRefusedOrLoggedReplaced) {
  // Percent-encoded bytes are judged after decoding: %C0%AF is an overlong slash and %ED%A0%80 a
  // surrogate, neither of which is valid UTF-8. The header case alone expects 200: a bad byte in
  // this extra header does not refuse the request, but it still has to be made fit for the log.
  struct Case {
    const char* what;
    std::string method;
    std::string path;
    std::string body;
    std::string contentType;
    httplib::Headers headers;
    int status;
  } cases[] = {
      {"a path segment", "GET", org_path("/sddcs/%FF%FE"), "", "", {}, 400},
      {"an organisation id", "GET", "/qel/api/orgs/%C0%AF", "", "", {}, 400},
      {"a query value", "GET", org_path("/account-link/compatible-subnets?region=%ED%A0%80"), "", "", {}, 400},
      {"an admin path", "GET", "/_sim/%FF", "", "", {}, 400},
      {"a text body", "POST", org_path("/sddcs"), "\xff\xfe not json", "text/plain", {}, 400},
      {"a form field",
       "POST",
       kTokenPath,
       "refresh_token=nope&note=\xff",
       "application/x-www-form-urlencoded",
       {},
       400},
      {"a header", "GET", org_path(), "", "", {{"X-Note", "caf\xe9"}}, 200},
  };
  for (const auto& c : cases) {
    Reply r = call_text(c.method, c.path, c.body, c.contentType, "<fixture>", c.headers);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_TRUE(r.body.is_object()) << c.what << ": the reply is JSON";
  }
  auto log = log_entries();
  bool replacedHeader = false, replacedBody = false;
  for (const auto& entry : log) {
    // The log holds header names in lower case. Entries without this header give the empty default
    // and do not match.
    replacedHeader = replacedHeader || entry["headers"].value("x-note", "") == "caf\xef\xbf\xbd";
    // Each bad byte turns into one U+FFFD, which is EF BF BD in UTF-8, so the two bytes FF FE
    // become two of them.
    replacedBody = replacedBody || entry["body"] == "\xef\xbf\xbd\xef\xbf\xbd not json";
  }
  EXPECT_TRUE(replacedHeader) << "the header is logged with U+FFFD";
  EXPECT_TRUE(replacedBody) << "the body is logged with U+FFFD";
  expect_still_serving();
}

TEST_F(HostileInput, AdminSettingsOutOfRangeAreRefusedAndChangeNothing) {
  // Some cases go far out of range, others just one past the bound, such as 3600001 for a bound of
  // 3600000. UINT64_MAX is there because it would turn into -1 as a signed 64-bit number.
  struct Case {
    const char* what;
    const char* path;
    json body;
    int status;
    const char* message;  // the start of the error message
  } cases[] = {
      {"latency of 1e18 ms",
       "/_sim/faults",
       {{"latency_ms", 1000000000000000000}},
       400,
       "\"latency_ms\" must be a number from 0 to 3600000"},
      {"latency past an hour", "/_sim/faults", {{"latency_ms", 3600001}}, 400, "\"latency_ms\" must be"},
      {"a token lifetime of 1e300 s",
       "/_sim/faults",
       {{"token_ttl_seconds", 1e300}},
       400,
       "\"token_ttl_seconds\" must be a number from 0 to 1000000000"},
      {"a call count that wraps",
       "/_sim/faults",
       {{"token_max_calls", UINT64_MAX}},
       400,
       "\"token_max_calls\" must be a number of at least 0"},
      {"a clock step of 1e18 s",
       "/_sim/clock/advance",
       {{"seconds", 1e18}},
       400,
       "The body must be {\"seconds\": N} with N from 0 to 315576000"},
      {"a clock step past ten years", "/_sim/clock/advance", {{"seconds", 315576001}}, 400, "The body must be"},
      {"a clock step as text", "/_sim/clock/advance", {{"seconds", "5"}}, 400, "The body must be"},
      {"a clock step without seconds", "/_sim/clock/advance", json::object(), 400, "The body must be"},
  };
  for (const auto& c : cases) {
    Reply r = admin("POST", c.path, c.body);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_TRUE(r.body["error_messages"][0].get<std::string>().starts_with(c.message))
        << c.what << ": " << r.body["error_messages"][0];
  }
  // Read after all the refusals: a value that had slipped through in part would show up here as
  // something other than zero.
  json faults = admin("GET", "/_sim/faults").body;
  EXPECT_EQ(faults["latency_ms"], 0);
  EXPECT_EQ(faults["token_ttl_seconds"], 0);
  EXPECT_EQ(faults["token_max_calls"], 0);
  EXPECT_EQ(admin("GET", "/_sim/state").body["clock_offset"], 0);
  expect_still_serving();
}

TEST_F(HostileInput, TheClockMovesAtMostAHundredYearsAhead) {
  start(options([](ServerOptions& o) { o.taskSeconds = 5; }));
  EXPECT_EQ(admin("POST", "/_sim/faults", {{"latency_ms", 3600000}, {"token_ttl_seconds", 1e9}}).status, 200)
      << "the bounds themselves are accepted";
  // The reset has to come before the API requests below, which would otherwise be held back for an
  // hour.
  ASSERT_EQ(admin("DELETE", "/_sim/faults").status, 200);
  // The largest step is ten years, so nine of them and one that is ten seconds shorter end ten
  // seconds before the limit of 100 years.
  for (int i = 0; i < 9; ++i) advance_clock(kMaxClockAdvanceSeconds);
  advance_clock(kMaxClockAdvanceSeconds - 10);
  // Ten seconds short of the limit, the clock still counts seconds: a task
  // of five ends after six.
  Reply created = post(org_path("/sddcs"), sddc_config("late", 1));
  std::string task = org_path("/tasks/" + created.body["id"].get<std::string>());
  EXPECT_EQ(get(task).body["status"], "STARTED");
  // This leaves four seconds to the limit.
  advance_clock(6);
  EXPECT_EQ(get(task).body["status"], "FINISHED");

  // Five seconds would pass the limit by one. The step is refused and not shortened to fit, so the
  // offset checked below is still four short.
  Reply past = admin("POST", "/_sim/clock/advance", {{"seconds", 5}});
  EXPECT_EQ(past.status, 400);
  EXPECT_EQ(past.body["error_messages"][0], "The clock can be at most 100 years ahead.");
  EXPECT_EQ(admin("GET", "/_sim/state").body["clock_offset"], kMaxClockOffsetSeconds - 4);
}

TEST_F(HostileInput, ApiNumbersThatWouldOverflowAreRefused) {
  std::string sddc = create_ready_sddc("small", 2);
  struct Case {
    const char* what;
    std::string path;
    json body;
    const char* message;
  } cases[] = {
      // now + count wrapped around and passed the check; the task's effect
      // then added hosts without end.
      {"adding INT64_MAX hosts",
       org_path("/sddcs/" + sddc + "/hyxs?action=add"),
       {{"num_hosts", INT64_MAX}},
       "An SDDC has at most 16 hosts."},
      {"a storage capacity whose totals overflow", org_path("/sddcs"),
       [] {
         json config = sddc_config("huge", 2);
         // With two hosts, a total of twice 2^62 is 2^63, one more than int64_t can hold. The
         // shift needs the 64-bit type, because a plain int is too narrow for it.
         config["storage_capacity"] = int64_t{1} << 62;
         return config;
       }(),
       "sddc_config.storage_capacity must be from 0 to 1099511627776"},
  };
  for (const auto& c : cases) {
    Reply r = post(c.path, c.body);
    EXPECT_EQ(r.status, 400) << c.what;
    EXPECT_EQ(r.body["error_messages"][0], c.message) << c.what;
  }
  // The refused request added no hosts: the SDDC still has the two it was created with.
  EXPECT_EQ(get(org_path("/sddcs/" + sddc)).body["resource_config"]["hyx_hosts"].size(), 2u);
  expect_still_serving();
}

TEST_F(HostileInput, BodiesBeyondSixteenMebibytesAreRefused) {
  // One byte over the limit. The body is all spaces and so not JSON either; the 413 shows that the
  // size decides, not the content.
  Reply r = call_text("POST", org_path("/sddcs"), std::string(16 * 1024 * 1024 + 1, ' '));
  EXPECT_EQ(r.status, 413);
  expect_still_serving();
}

TEST_F(HostileInput, StoppingDoesNotWaitOutAnInjectedLatency) {
  // Fetched before the latency is set, so that the exchange cannot be held up by it.
  std::string token = access_token();
  ASSERT_EQ(admin("POST", "/_sim/faults", {{"latency_ms", 3600000}}).status, 200);
  // The async policy makes the request run at once on another thread; a deferred one would not
  // start until get() is called, after the stop.
  auto waiting = std::async(std::launch::async, [&] {
    httplib::Client client(server_->base_url());
    // Longer than the ten seconds allowed for the stop, so that the client does not give up first.
    client.set_read_timeout(std::chrono::seconds(30));
    return client.Get(org_path(), {{"dalo-auth-token", token}});
  });
  // The request is in its latency before the stop begins.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  auto begin = std::chrono::steady_clock::now();
  server_->stop();
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(10));
  auto answer = waiting.get();
  ASSERT_TRUE(answer) << httplib::to_string(answer.error());
  // The request that was waiting still gets its normal answer: stopping cuts the latency short and
  // does not drop the connection.
  EXPECT_EQ(answer->status, 200);
}

TEST(JsonNesting, CountsBracketsOutsideStrings) {
  // The limit itself is allowed: "[[]]" is two levels deep, which is deeper than 1 but not deeper
  // than 2. Objects and arrays count alike, so the object example has three levels. The text need
  // not be valid JSON, as the row of stray closers shows: after them the depth is 0, and two
  // openers bring it to 2.
  struct Case {
    const char* text;
    size_t limit;
    bool deeper;
  } cases[] = {
      {"[[]]", 1, true},
      {"[[]]", 2, false},
      {"{\"a\":{\"b\":[]}}", 2, true},
      {"{\"a\":{\"b\":[]}}", 3, false},
      {"[\"[[[[{{{{\"]", 1, false},         // brackets in a string
      {"[\"\\\"[[[[\"]", 1, false},         // after an escaped quote, still in the string
      {"[\"\\\\\",[[]]]", 2, true},         // an escaped backslash ends before the quote
      {"]]]]]][[", 2, false},               // stray closers do not lower the count below zero
      {"", 0, false},
  };
  for (const auto& c : cases) EXPECT_EQ(nests_deeper_than(c.text, c.limit), c.deeper) << c.text << " / " << c.limit;
}

TEST(Utf8, TellsWellFormedTextFromTheRest) {
  // The invalid rows sit close to valid ones: F4 8F BF BF is U+10FFFF, the last code point, and F4
  // 90 80 80 would be the one after it. E0 80 AF spells a slash in three bytes where one is
  // enough, and ED A0 80 is U+D800, the first surrogate. In E2 28 A1 the second byte is a plain
  // "(".
  struct Case {
    const char* what;
    std::string text;
    bool valid;
  } cases[] = {
      {"ASCII", "sddc-1", true},
      {"two bytes", "caf\xc3\xa9", true},
      {"three bytes", "\xe2\x82\xac", true},
      {"four bytes", "\xf0\x9f\x98\x80", true},
      {"the largest code point", "\xf4\x8f\xbf\xbf", true},
      {"a stray continuation byte", "a\x80", false},
      {"a lone lead byte", "\xff", false},
      {"an overlong slash", "\xc0\xaf", false},
      {"an overlong three-byte form", "\xe0\x80\xaf", false},
      {"a surrogate", "\xed\xa0\x80", false},
      {"above U+10FFFF", "\xf4\x90\x80\x80", false},
      {"cut short", "\xe2\x82", false},
      {"a bad continuation", "\xe2\x28\xa1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(valid_utf8(c.text), c.valid) << c.what;
}

}  // namespace
}  // namespace qelsim::testing
