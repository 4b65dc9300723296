// The token endpoint and the access-token check every API request passes.
#include "sim_fixture.hpp"

namespace qelsim::testing {
namespace {

class ConsoleAndAuth : public SimFixture {};

TEST_F(ConsoleAndAuth, KnownRefreshTokenGetsAnAccessTokenThatOpensTheApi) {
  httplib::Client client(server_->base_url());
  auto res = client.Post("/dalo/gateway/am/api/auth/api-tokens/authorize", "refresh_token=qel-sim-refresh-token",
                         "application/x-www-form-urlencoded");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200);
  json body = json::parse(res->body);
  // Checked before the token is used below, because converting a value that isn't a string would
  // throw.
  ASSERT_TRUE(body["access_token"].is_string());
  EXPECT_EQ(body["token_type"], "bearer");
  // The new token is passed explicitly, so this request proves that the token just issued is the
  // one that opens the API.
  EXPECT_EQ(call("GET", org_path(), nullptr, body["access_token"]).status, 200);
}

TEST_F(ConsoleAndAuth, UnknownOrMissingRefreshTokenIsRefusedWithABody) {
  // The three forms are a wrong token, an empty body, and a valid token under the wrong field
  // name. The last shows that the field name counts as well as the value.
  for (std::string form : {"refresh_token=nope", "", "other=qel-sim-refresh-token"}) {
    SCOPED_TRACE(form);
    httplib::Client client(server_->base_url());
    auto res = client.Post("/dalo/gateway/am/api/auth/api-tokens/authorize", form, "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);
    json body = json::parse(res->body);
    EXPECT_EQ(body["error"], "invalid_grant");
    EXPECT_TRUE(body["error_description"].is_string());
  }
}

TEST_F(ConsoleAndAuth, ExtraRefreshTokenFromOverridesIsAccepted) {
  SimState state = default_state();
  // The overrides have to go into the state before it is moved into start. The client is created
  // after that, so it takes its address from the server running with this state.
  apply_seed_overrides(state, {{"second-token"}, ""});
  start({}, std::move(state));
  httplib::Client client(server_->base_url());
  auto res = client.Post("/dalo/gateway/am/api/auth/api-tokens/authorize", "refresh_token=second-token",
                         "application/x-www-form-urlencoded");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

TEST_F(ConsoleAndAuth, RequestsWithoutAValidTokenAnswer401InTheErrorShape) {
  struct Case {
    const char* name;
    std::string token;
  } cases[] = {{"no header", ""}, {"unknown token", "qelsim.0000"}};
  // Four paths are tried with both tokens, eight requests in all, covering the organization, its
  // SDDCs, the disaster-recovery tasks and the reverse proxy.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Ids such as "x", "o" and "s" are made up. The answer must still be 401 and not 404, so the
    // token is checked before the resource is looked up.
    for (const std::string& path :
         {org_path(), org_path("/sddcs"), draas_path("/tasks/x"),
          std::string("/grix/reverse-proxy/api/orgs/o/sddcs/s/cloud-service/api/v1/infra/public-ips")}) {
      Reply r = call("GET", path, nullptr, c.token);
      EXPECT_EQ(r.status, 401) << path;
      EXPECT_EQ(r.body["error_code"], "unauthenticated");
      EXPECT_EQ(r.body["status"], 401);
      // The error body repeats the requested path, which is why the check compares it with the
      // loop variable.
      EXPECT_EQ(r.body["path"], path);
      EXPECT_TRUE(r.body["error_messages"].is_array());
      // HTTP requires this header on a 401 reply.
      EXPECT_TRUE(r.headers.count("WWW-Authenticate"));
    }
  }
}

TEST_F(ConsoleAndAuth, UnknownPathsGetANotFoundErrorBody) {
  Reply r = get("/qel/api/no-such-thing");
  EXPECT_EQ(r.status, 404);
  // Checking the code as well as the status shows that an unmatched path gets the API's JSON
  // error.
  EXPECT_EQ(r.body["error_code"], "not_found");
}

TEST_F(ConsoleAndAuth, AdminEndpointNeedsNoToken) {
  Reply r = admin("GET", "/_sim/health");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body["status"], "ok");
}

}  // namespace
}  // namespace qelsim::testing
