// Fault injection: one of each kind, by flag settings and through the admin
// endpoint, plus the parsing of request-fault specs.
#include <chrono>
#include <thread>

#include "sim_fixture.hpp"

namespace qelsim::testing {
namespace {

class FaultInjection : public SimFixture {};

TEST_F(FaultInjection, TokensExpireAfterTheirTimeToLive) {
  Faults f;
  f.tokenTtlSeconds = 100;
  start(options([&](ServerOptions& o) { o.faults = f; }));
  EXPECT_EQ(get(org_path()).status, 200);
  advance_clock(101);
  Reply expired = get(org_path());
  EXPECT_EQ(expired.status, 401);
  EXPECT_EQ(expired.body["error_messages"][0], "The access token has expired.");
  token_ = access_token();
  EXPECT_EQ(get(org_path()).status, 200) << "a new exchange gives a working token";
}

TEST_F(FaultInjection, TokensExpireAfterSoManyCalls) {
  ASSERT_EQ(admin("POST", "/_sim/faults", {{"token_max_calls", 2}}).status, 200);
  EXPECT_EQ(get(org_path()).status, 200);
  EXPECT_EQ(get(org_path()).status, 200);
  EXPECT_EQ(get(org_path()).status, 401);
}

TEST_F(FaultInjection, AdminExpiresEveryIssuedToken) {
  EXPECT_EQ(get(org_path()).status, 200);
  ASSERT_EQ(admin("POST", "/_sim/tokens/expire").status, 200);
  EXPECT_EQ(get(org_path()).status, 401);
}

TEST_F(FaultInjection, MatchingRequestsAnswerTheInjectedStatusSoManyTimes) {
  json rule = {{"method", "GET"}, {"path", "/qel/api/orgs/*"}, {"status", 503}, {"count", 2}};
  ASSERT_EQ(admin("POST", "/_sim/faults", {{"request_faults", {rule}}}).status, 200);
  EXPECT_EQ(post(org_path("/sddcs"), sddc_config("x", 1)).status, 201) << "another method";
  for (int i = 0; i < 2; ++i) {
    Reply r = get(org_path());
    EXPECT_EQ(r.status, 503);
    EXPECT_EQ(r.body["error_code"], "service_unavailable");
    EXPECT_EQ(r.body["retryable"], true);
  }
  EXPECT_EQ(get(org_path()).status, 200);
  EXPECT_TRUE(admin("GET", "/_sim/faults").body["request_faults"].empty());
}

TEST_F(FaultInjection, InjectedFailuresReachTheTokenEndpointToo) {
  Faults f;
  f.requestFaults.push_back(*parse_request_fault("/dalo/*=500"));
  start(options([&](ServerOptions& o) { o.faults = f; }));
  httplib::Client client(server_->base_url());
  auto res = client.Post("/dalo/gateway/am/api/auth/api-tokens/authorize", "refresh_token=qel-sim-refresh-token",
                         "application/x-www-form-urlencoded");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 500);
  EXPECT_FALSE(access_token().empty()) << "only once";
}

TEST_F(FaultInjection, LatencyDelaysEveryApiRequest) {
  ASSERT_EQ(admin("POST", "/_sim/faults", {{"latency_ms", 150}}).status, 200);
  token_ = access_token();
  auto begin = std::chrono::steady_clock::now();
  EXPECT_EQ(get(org_path()).status, 200);
  EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(150));
}

TEST_F(FaultInjection, ADelayedReplyComesAfterTheRequestTookEffect) {
  json delay = {{"method", "POST"}, {"path", "/qel/api/orgs/*/sddcs"}, {"ms", 300}, {"count", 1}};
  ASSERT_EQ(admin("POST", "/_sim/faults", {{"reply_delays", {delay}}}).status, 200);
  // The creation is there while its reply is still held back.
  std::thread creator([&] { EXPECT_EQ(post(org_path("/sddcs"), sddc_config("late", 1)).status, 201); });
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(admin("GET", "/_sim/state").body["sddcs"].size(), 1u);
  auto begin = std::chrono::steady_clock::now();
  creator.join();
  EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(100));
  // Used up: the next one answers at once.
  begin = std::chrono::steady_clock::now();
  EXPECT_EQ(post(org_path("/sddcs"), sddc_config("prompt", 1)).status, 201);
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(250));
  EXPECT_TRUE(admin("GET", "/_sim/faults").body["reply_delays"].empty());
  EXPECT_EQ(admin("POST", "/_sim/faults", {{"reply_delays", {{{"path", "/x"}}}}}).status, 400) << "no ms";
}

TEST_F(FaultInjection, ChosenTasksEndFailedAndUndoTheirWork) {
  ASSERT_EQ(admin("POST", "/_sim/faults", {{"fail_tasks", 1}, {"fail_task_types", {"HOST-ADD"}}}).status, 200);
  std::string sddc = create_ready_sddc("survives", 2);  // not a HOST-ADD: unaffected
  Reply add = post(org_path("/sddcs/" + sddc + "/hyxs?action=add"), {{"num_hosts", 1}});
  Reply task = get(org_path("/tasks/" + add.body["id"].get<std::string>()));
  EXPECT_EQ(task.body["status"], "FAILED");
  EXPECT_FALSE(task.body["error_message"].get<std::string>().empty());
  EXPECT_EQ(task.body["service_errors"].size(), 1u);
  EXPECT_EQ(get(org_path("/sddcs/" + sddc)).body["resource_config"]["hyx_hosts"].size(), 2u);
  Reply again = post(org_path("/sddcs/" + sddc + "/hyxs?action=add"), {{"num_hosts", 1}});
  EXPECT_EQ(get(org_path("/tasks/" + again.body["id"].get<std::string>())).body["status"], "FINISHED");
}

TEST_F(FaultInjection, FailedProvisioningLeavesAFailedSddc) {
  Faults f;
  f.failTasks = 1;
  start(options([&](ServerOptions& o) { o.faults = f; }));
  Reply created = post(org_path("/sddcs"), sddc_config("broken", 1));
  EXPECT_EQ(get(org_path("/tasks/" + created.body["id"].get<std::string>())).body["status"], "FAILED");
  EXPECT_EQ(get(org_path("/sddcs/" + created.body["resource_id"].get<std::string>())).body["sddc_state"], "FAILED");
}

TEST_F(FaultInjection, AdminRejectsSettingsThatDoNotFitAndKeepsTheOldOnes) {
  ASSERT_EQ(admin("POST", "/_sim/faults", {{"latency_ms", 5}}).status, 200);
  for (json bad : {json{{"latency_ms", -1}}, json{{"latency", 5}}, json{{"request_faults", {{{"path", "/x"}}}}},
                   json{{"latency_ms", 9}, {"fail_tasks", "many"}}, json::array()}) {
    EXPECT_EQ(admin("POST", "/_sim/faults", bad).status, 400) << bad.dump();
  }
  EXPECT_EQ(admin("GET", "/_sim/faults").body["latency_ms"], 5);
  EXPECT_EQ(admin("DELETE", "/_sim/faults").body["latency_ms"], 0);
}

TEST(RequestFaultSpec, Parses) {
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
    ASSERT_EQ(f.has_value(), c.ok) << c.spec;
    if (!f) continue;
    EXPECT_EQ(f->method, c.method) << c.spec;
    EXPECT_EQ(f->path, c.path) << c.spec;
    EXPECT_EQ(f->status, c.status) << c.spec;
    EXPECT_EQ(f->remaining, c.count) << c.spec;
  }
}

TEST(RequestFaultSpec, PathPatterns) {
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

}  // namespace
}  // namespace qelsim::testing
