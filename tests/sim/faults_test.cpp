// Fault injection: one of each kind, by flag settings and through the admin
// endpoint, plus the parsing of request-fault specs.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "sim_fixture.hpp"

namespace qelsim::testing {
namespace {

// Starts a simulated server, turns on one kind of fault and checks which replies change and when
// they go back to normal. Faults arrive in two ways: set in the ServerOptions before start(), or
// posted to /_sim/faults while the server runs. Counted rules are used up by the requests that
// match them, so the order of the calls within a test is part of what it checks. Reading
// /_sim/faults back shows which rules are left. Expiry follows the simulated clock, while latency
// and delays are measured in real time.
class FaultInjection : public SimFixture {};

TEST_F(FaultInjection, TokensExpireAfterTheirTimeToLive) {
  Faults f;
  f.tokenTtlSeconds = 100;
  start(options([&](ServerOptions& o) { o.faults = f; }));
  EXPECT_EQ(get(org_path()).status, 200);
  // One second past the lifetime of 100, on the simulated clock, so the test does not have to
  // wait.
  advance_clock(101);
  Reply expired = get(org_path());
  EXPECT_EQ(expired.status, 401);
  EXPECT_EQ(expired.body["error_messages"][0], "The access token has expired.");
  // The fixture's requests carry token_, so storing the new token here is what lets the next read
  // succeed.
  token_ = access_token();
  EXPECT_EQ(get(org_path()).status, 200) << "a new exchange gives a working token";
}

TEST_F(FaultInjection, TokensExpireAfterSoManyCalls) {
  // With a limit of 2 the first two reads are answered and the third gets 401, although no time
  // has passed.
  ASSERT_EQ(admin("POST", "/_sim/faults", {{"token_max_calls", 2}}).status, 200);
  EXPECT_EQ(get(org_path()).status, 200);
  EXPECT_EQ(get(org_path()).status, 200);
  EXPECT_EQ(get(org_path()).status, 401);
}

TEST_F(FaultInjection, AdminExpiresEveryIssuedToken) {
  // Shows that the token works first, so that the 401 below can come only from the expiry.
  EXPECT_EQ(get(org_path()).status, 200);
  ASSERT_EQ(admin("POST", "/_sim/tokens/expire").status, 200);
  EXPECT_EQ(get(org_path()).status, 401);
}

TEST_F(FaultInjection, MatchingRequestsAnswerTheInjectedStatusSoManyTimes) {
  json rule = {{"method", "GET"}, {"path", "/qel/api/orgs/*"}, {"status", 503}, {"count", 2}};
  ASSERT_EQ(admin("POST", "/_sim/faults", {{"request_faults", {rule}}}).status, 200);
  // The star also spans slashes, so the path of this POST fits the pattern as well. The method
  // alone keeps the rule from matching, and its count stays at 2.
  EXPECT_EQ(post(org_path("/sddcs"), sddc_config("x", 1)).status, 201) << "another method";
  for (int i = 0; i < 2; ++i) {
    Reply r = get(org_path());
    EXPECT_EQ(r.status, 503);
    EXPECT_EQ(r.body["error_code"], "service_unavailable");
    EXPECT_EQ(r.body["retryable"], true);
  }
  EXPECT_EQ(get(org_path()).status, 200);
  // A rule that is used up leaves the list; it does not stay there with a count of zero.
  EXPECT_TRUE(admin("GET", "/_sim/faults").body["request_faults"].empty());
}

TEST_F(FaultInjection, RequestFaultsCarryTheirMessage) {
  json rule = {{"method", "DELETE"}, {"path", "/qel/api/orgs/*/sddcs/*"}, {"status", 400}, {"message", "Not now."}};
  ASSERT_EQ(admin("POST", "/_sim/faults", {{"request_faults", {rule}}}).status, 200);
  // The creation is a POST, so it passes the DELETE rule and leaves it for the call below.
  std::string id = post(org_path("/sddcs"), sddc_config("x", 1)).body["resource_id"];
  Reply refused = call("DELETE", org_path("/sddcs/" + id));
  EXPECT_EQ(refused.status, 400);
  // Comparing the whole array shows that the given message replaces the default text and is not
  // added to it.
  EXPECT_EQ(refused.body["error_messages"], json::array({"Not now."}));
}

// SDDC read faults, in the order they were given: the first that matches a
// read answers it and uses one of its reads up.
TEST_F(FaultInjection, SddcReadsAnswerAnotherRecordOrStateSoManyTimes) {
  std::string a = post(org_path("/sddcs"), sddc_config("a", 1)).body["resource_id"];
  std::string b = post(org_path("/sddcs"), sddc_config("b", 1)).body["resource_id"];
  // The order of the reads below follows these rules. Two reads of a use up the first, and the
  // read of b takes the second, which names no SDDC and so fits any. The next read of a then
  // reaches the third. Reading a a third time before b would use up the DELETED rule instead.
  json rules = {{{"sddc", a}, {"record_of", b}, {"count", 2}},
                {{"state", "DELETED"}},
                {{"sddc", a}, {"record_of", "no-such-sddc"}}};
  ASSERT_EQ(admin("POST", "/_sim/faults", {{"sddc_read_faults", rules}}).status, 200);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(get(org_path("/sddcs/" + a)).body["id"], b);
  Reply deleted = get(org_path("/sddcs/" + b));
  EXPECT_EQ(deleted.body["id"], b);
  EXPECT_EQ(deleted.body["sddc_state"], "DELETED");
  EXPECT_EQ(get(org_path("/sddcs/" + a)).status, 404) << "the record of an SDDC that does not exist";
  // With the three rules used up, a answers with its own record again: the faults changed answers,
  // not stored records.
  Reply own = get(org_path("/sddcs/" + a));
  EXPECT_EQ(own.body["id"], a);
  EXPECT_NE(own.body["sddc_state"], "DELETED");
  EXPECT_TRUE(admin("GET", "/_sim/faults").body["sddc_read_faults"].empty());
}

// A fault after the effect: the request is carried out, only its answer
// is the injected one (a reply lost after the service acted).
TEST_F(FaultInjection, AfterEffectFaultsReplaceTheAnswerOfARequestCarriedOut) {
  json rule = {{"method", "POST"}, {"path", "/qel/api/orgs/*/sddcs"}, {"status", 502}, {"after_effect", true}};
  ASSERT_EQ(admin("POST", "/_sim/faults", {{"request_faults", {rule}}}).status, 200);
  EXPECT_EQ(get(org_path("/sddcs")).status, 200) << "another method: not this fault";
  EXPECT_EQ(admin("GET", "/_sim/faults").body["request_faults"][0]["after_effect"], true);
  // The rule gives no count and so serves one request: this POST gets 502, and the one named
  // "second" gets 201.
  Reply lost = post(org_path("/sddcs"), sddc_config("made anyway", 1));
  EXPECT_EQ(lost.status, 502);
  EXPECT_EQ(lost.body["error_messages"][0], "Failure injected by qel-sim after the request was carried out.");
  Reply listed = get(org_path("/sddcs"));
  // The listing is the proof that the creation happened behind the 502. It has to be read before
  // the second POST, which adds another SDDC.
  ASSERT_EQ(listed.body.size(), 1u) << listed.body.dump();
  EXPECT_EQ(listed.body[0]["name"], "made anyway");
  EXPECT_EQ(post(org_path("/sddcs"), sddc_config("second", 1)).status, 201) << "used up";
  // The flag must be a JSON boolean; the number 1 is refused and not read as true.
  EXPECT_EQ(
      admin("POST", "/_sim/faults", {{"request_faults", {{{"path", "/x"}, {"status", 500}, {"after_effect", 1}}}}})
          .status,
      400);
}

TEST_F(FaultInjection, InjectedFailuresReachTheTokenEndpointToo) {
  Faults f;
  // The spec names no method, so it fits the POST below, and no count, so it serves one request.
  // Dereferencing the optional needs a spec that parses, as this one does.
  f.requestFaults.push_back(*parse_request_fault("/dalo/*=500"));
  start(options([&](ServerOptions& o) { o.faults = f; }));
  httplib::Client client(server_->base_url());
  // This must be the first call to the token endpoint after start(), because an earlier exchange
  // would use up the single fault.
  auto res = client.Post("/dalo/gateway/am/api/auth/api-tokens/authorize", "refresh_token=qel-sim-refresh-token",
                         "application/x-www-form-urlencoded");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 500);
  EXPECT_FALSE(access_token().empty()) << "only once";
}

TEST_F(FaultInjection, LatencyDelaysEveryApiRequest) {
  ASSERT_EQ(admin("POST", "/_sim/faults", {{"latency_ms", 150}}).status, 200);
  // The token is fetched before the timer starts, so that an exchange cannot add to the measured
  // time.
  token_ = access_token();
  auto begin = std::chrono::steady_clock::now();
  EXPECT_EQ(get(org_path()).status, 200);
  // Only the lower bound is checked, since a busy machine can make the reply slower but not faster
  // than the latency.
  EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(150));
}

TEST_F(FaultInjection, ADelayedReplyComesAfterTheRequestTookEffect) {
  json delay = {{"method", "POST"}, {"path", "/qel/api/orgs/*/sddcs"}, {"ms", 300}, {"count", 1}};
  ASSERT_EQ(admin("POST", "/_sim/faults", {{"reply_delays", {delay}}}).status, 200);
  // The creation is there while its reply is still held back.
  std::thread creator([&] { EXPECT_EQ(post(org_path("/sddcs"), sddc_config("late", 1)).status, 201); });
  // Half of the 300 ms delay: long enough for the creation to be carried out, short enough that
  // its reply is still held back.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  // This check must not be a fatal one: returning early would destroy a thread that has not been
  // joined, which ends the whole program.
  EXPECT_EQ(admin("GET", "/_sim/state").body["sddcs"].size(), 1u);
  auto begin = std::chrono::steady_clock::now();
  creator.join();
  // About 150 ms of the delay are left at this point. Asking for 100 leaves 50 ms for a sleep that
  // ran long.
  EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(100));
  // Used up: the next one answers at once.
  begin = std::chrono::steady_clock::now();
  EXPECT_EQ(post(org_path("/sddcs"), sddc_config("prompt", 1)).status, 201);
  // The bound lies below the 300 ms delay, so a rule that was still active would fail it.
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(250));
  EXPECT_TRUE(admin("GET", "/_sim/faults").body["reply_delays"].empty());
  EXPECT_EQ(admin("POST", "/_sim/faults", {{"reply_delays", {{{"path", "/x"}}}}}).status, 400) << "no ms";
}

TEST_F(FaultInjection, ChosenTasksEndFailedAndUndoTheirWork) {
  // The type list limits which tasks count: the creation of the SDDC neither fails nor uses up the
  // one failure.
  ASSERT_EQ(admin("POST", "/_sim/faults", {{"fail_tasks", 1}, {"fail_task_types", {"HOST-ADD"}}}).status, 200);
  std::string sddc = create_ready_sddc("survives", 2);  // not a HOST-ADD: unaffected
  Reply add = post(org_path("/sddcs/" + sddc + "/hyxs?action=add"), {{"num_hosts", 1}});
  // The add request answers with its task, and that task has already ended when it is read, so no
  // clock step is needed.
  Reply task = get(org_path("/tasks/" + add.body["id"].get<std::string>()));
  EXPECT_EQ(task.body["status"], "FAILED");
  EXPECT_FALSE(task.body["error_message"].get<std::string>().empty());
  EXPECT_EQ(task.body["service_errors"].size(), 1u);
  // The SDDC was created with 2 hosts and still has 2, so the failed task left no third host
  // behind.
  EXPECT_EQ(get(org_path("/sddcs/" + sddc)).body["resource_config"]["hyx_hosts"].size(), 2u);
  // The same request once more: the single failure is used up, so this task finishes.
  Reply again = post(org_path("/sddcs/" + sddc + "/hyxs?action=add"), {{"num_hosts", 1}});
  EXPECT_EQ(get(org_path("/tasks/" + again.body["id"].get<std::string>())).body["status"], "FINISHED");
}

TEST_F(FaultInjection, FailedProvisioningLeavesAFailedSddc) {
  Faults f;
  // No task types are named here, so the first task fails whatever its type, and that is the
  // creation below.
  f.failTasks = 1;
  start(options([&](ServerOptions& o) { o.faults = f; }));
  // The creation request answers with a task: "id" is that of the task, "resource_id" that of the
  // SDDC it makes. Both are needed to check the two ends of the failure.
  Reply created = post(org_path("/sddcs"), sddc_config("broken", 1));
  EXPECT_EQ(get(org_path("/tasks/" + created.body["id"].get<std::string>())).body["status"], "FAILED");
  EXPECT_EQ(get(org_path("/sddcs/" + created.body["resource_id"].get<std::string>())).body["sddc_state"], "FAILED");
}

TEST_F(FaultInjection, AdminRejectsSettingsThatDoNotFitAndKeepsTheOldOnes) {
  ASSERT_EQ(admin("POST", "/_sim/faults", {{"latency_ms", 5}}).status, 200);
  // The bad bodies cover a negative number, unknown names, a body that is not an object, values of
  // the wrong type, a request fault without a status, and read faults with neither a record nor a
  // state or with an empty record id. One of them pairs a good latency of 9 with a bad
  // "fail_tasks".
  for (json bad : {json{{"latency_ms", -1}}, json{{"latency", 5}}, json{{"request_faults", {{{"path", "/x"}}}}},
                   json{{"latency_ms", 9}, {"fail_tasks", "many"}}, json::array(),
                   json{{"request_faults", {{{"path", "/x"}, {"status", 400}, {"message", 7}}}}},
                   json{{"sddc_read_faults", {{{"sddc", "s-1"}}}}},
                   json{{"sddc_read_faults", {{{"state", "DELETED"}, {"colour", "red"}}}}},
                   json{{"sddc_read_faults", {{{"record_of", ""}}}}}}) {
    EXPECT_EQ(admin("POST", "/_sim/faults", bad).status, 400) << bad.dump();
  }
  // Still 5 and not 9: a body with one bad field is refused as a whole, and its good fields are
  // not applied.
  EXPECT_EQ(admin("GET", "/_sim/faults").body["latency_ms"], 5);
  // DELETE puts the defaults back and answers with the resulting settings.
  EXPECT_EQ(admin("DELETE", "/_sim/faults").body["latency_ms"], 0);
}

TEST(RequestFaultSpec, Parses) {
  // A spec is an optional method and a space, a path that starts with a slash, "=", a status, and
  // optionally "x" with a count. Without a method the field stays empty, and without a count it is
  // 1. "x0" is accepted and kept as 0. For specs that are refused, the remaining columns are not
  // looked at.
  struct Case {
    const char* spec;
    bool ok;
    const char* method;
    const char* path;
    int status;
    int64_t count;
  } cases[] = {
      {"/qel/api/orgs/*=503", true, "", "/qel/api/orgs/*", 503, 1},
      {"GET /qel/api/orgs/*/tasks/*=500x3", true, "GET", "/qel/api/orgs/*/tasks/*", 500, 3},
      {"DELETE /x=404x0", true, "DELETE", "/x", 404, 0},
      {"/x", false, "", "", 0, 0},
      {"x=500", false, "", "", 0, 0},
      {"/x=99", false, "", "", 0, 0},
      {"/x=500xmany", false, "", "", 0, 0},
  };
  for (const auto& c : cases) {
    auto f = parse_request_fault(c.spec);
    // Fatal, because the lines below dereference the optional.
    ASSERT_EQ(f.has_value(), c.ok) << c.spec;
    if (!f) continue;
    EXPECT_EQ(f->method, c.method) << c.spec;
    EXPECT_EQ(f->path, c.path) << c.spec;
    EXPECT_EQ(f->status, c.status) << c.spec;
    EXPECT_EQ(f->remaining, c.count) << c.spec;
  }
}

TEST(RequestFaultSpec, PathPatterns) {
  // A star stands for any run of characters, slashes included, and the rest must match from the
  // first character to the last. For "/a*b*c" and "/aXbYbc" the stars can take "X" and "Yb";
  // "/aXbYbd" fails because the text has to end in "c".
  struct Case {
    const char* pattern;
    const char* path;
    bool match;
  } cases[] = {
      {"/a/b", "/a/b", true},      {"/a/b", "/a/bc", false}, {"/a/*", "/a/b/c", true},    {"/a/*/c", "/a/b/c", true},
      {"/a/*/c", "/a/b/d", false}, {"*", "/anything", true}, {"/a*b*c", "/aXbYbc", true}, {"/a*b*c", "/aXbYbd", false},
  };
  for (const auto& c : cases) EXPECT_EQ(path_matches(c.pattern, c.path), c.match) << c.pattern << " " << c.path;
}

// A POST as "curl -X POST" sends it: no body and no Content-Length, on a
// connection that stays open. The status line and the body of the answer;
// no answer within two seconds gives status 0.
std::pair<int, std::string> bodiless_post(int port, const std::string& path, const std::string& extraHeaders = "") {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  // On a timeout recv returns -1, which ends the read loop below with whatever has arrived so far.
  timeval timeout{2, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    // HTTP/1.1 keeps the connection open unless a header says otherwise, so the end of the answer
    // has to be found by its length and not by the connection closing.
    const std::string request = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders + "\r\n";
    if (send(fd, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size())) {
      char buf[4096];
      // The answer carries its Content-Length; read until its body is in.
      for (ssize_t got; (got = recv(fd, buf, sizeof buf, 0)) > 0;) {
        // One recv may bring any part of the answer, so the pieces are collected and searched
        // again after each read.
        answer.append(buf, static_cast<size_t>(got));
        const size_t head = answer.find("\r\n\r\n");
        const size_t lengthAt = answer.find("Content-Length: ");
        // The body starts four bytes after the blank line is found, and the number 16 characters
        // after the header name begins. With the blank line at 100 and a length of 15, the answer
        // is complete at 119 bytes.
        if (head != std::string::npos && lengthAt != std::string::npos &&
            answer.size() >= head + 4 + std::stoul(answer.substr(lengthAt + 16)))
          break;
      }
    }
  }
  close(fd);
  if (!answer.starts_with("HTTP/1.1 ")) return {0, answer};
  const size_t head = answer.find("\r\n\r\n");
  // "HTTP/1.1 " takes nine characters, so the three digits of the status start at index 9:
  // "HTTP/1.1 200 OK" gives 200.
  return {std::stoi(answer.substr(9, 3)), head == std::string::npos ? "" : answer.substr(head + 4)};
}

TEST_F(FaultInjection, AdminPostsWithoutABodyAreServedAtOnce) {
  TempDir dir;
  // The state file gives the save request below a place to write to.
  start(options([&](ServerOptions& o) { o.stateFile = dir.path("state.json"); }));
  // The token must work before the loop, or the 401 at the end would not show that the expiry took
  // effect.
  ASSERT_EQ(get(org_path()).status, 200);
  struct Case {
    std::string path;
    int status;
    // Looked for in the raw text of the reply, where quotes inside a JSON string still have their
    // backslash.
    std::string bodyPart;
  };
  const Case cases[] = {
      {"/_sim/tokens/expire", 200, "\"expired\":true"},
      {"/_sim/state/save", 200, "\"saved\""},
      {"/_sim/faults", 200, "\"latency_ms\":0"},
      // A field it needs is missing: the answer says which.
      {"/_sim/clock/advance", 400, "The body must be {\\\"seconds\\\": N}"},
  };
  for (const auto& c : cases) {
    // Both ways to send no body are tried: without a length header, and with a length of zero.
    for (const std::string headers : {"", "Content-Length: 0\r\n"}) {
      const auto started = std::chrono::steady_clock::now();
      const auto [status, body] = bodiless_post(server_->port(), c.path, headers);
      EXPECT_EQ(status, c.status) << c.path << " [" << headers << "] " << body;
      EXPECT_NE(body.find(c.bodyPart), std::string::npos) << c.path << ": " << body;
      // One second is below the two-second receive timeout, so a server that waited for a body
      // would fail here.
      EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1)) << c.path;
    }
  }
  EXPECT_EQ(get(org_path()).status, 401) << "the bodiless expire took effect";
}

}  // namespace
}  // namespace qelsim::testing
