/*
 * Starts a simulator server inside the test process, sends it HTTP requests and turns each answer
 * into a `Reply`. Every JSON helper passes through `call` to `call_text`, which fetches an access
 * token on first use and keeps it in `token_`. Admin calls take the same path with an empty token,
 * so they go out without the token header. `start` has to succeed before any request, because the
 * address comes from `server_`, and a new start drops the old server together with its token.
 */
#include "sim_fixture.hpp"

#include <random>

namespace qelsim::testing {

TempDir::TempDir() {
  std::random_device rd;
  // Two random numbers go into the name so that test processes running side by side get different
  // directories.
  dir_ = std::filesystem::temp_directory_path() / ("qel-sim-test-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(dir_);
}

TempDir::~TempDir() {
  // The overload with an error code reports a failed removal there instead of throwing out of the
  // destructor.
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

SimState SimFixture::default_state() { return *state_from_seed(default_seed(), wall_clock_now()); }

void SimFixture::start(ServerOptions options, SimState state) {
  // The old server is gone before the new one starts, and its token is dropped with it because a
  // restarted server refuses it. An empty `token_` makes the next request fetch a new one.
  server_.reset();
  token_.clear();
  auto started = SimServer::start(options, std::move(state));
  // A failure here leaves this function only. When SetUp made the call, GoogleTest then does not
  // run the test body.
  ASSERT_TRUE(started.has_value()) << started.error();
  server_ = std::move(*started);
}

std::string SimFixture::access_token() {
  httplib::Client client(server_->base_url());
  auto res = client.Post("/dalo/gateway/am/api/auth/api-tokens/authorize",
                         std::string("refresh_token=") + kRefreshToken, "application/x-www-form-urlencoded");
  if (!res || res->status != 200) {
    // Records the failure without ending the test. The empty result leaves `token_` empty, so the
    // next request tries the exchange again.
    ADD_FAILURE() << "the token exchange failed";
    return {};
  }
  return json::parse(res->body)["access_token"].get<std::string>();
}

Reply SimFixture::call(const std::string& method, const std::string& path, const json& body, const std::string& token) {
  // A null body is sent as no text at all; `dump` would turn it into the word "null".
  return call_text(method, path, body.is_null() ? "" : body.dump(), "application/json", token);
}

Reply SimFixture::call_text(const std::string& method, const std::string& path, const std::string& text,
                            const std::string& contentType, const std::string& token,
                            const httplib::Headers& extraHeaders) {
  // "<fixture>" is the default argument and stands for the cached token. An empty string sends no
  // token header, and any other text is sent as it is.
  if (token == "<fixture>" && token_.empty()) token_ = access_token();
  httplib::Client client(server_->base_url());
  httplib::Headers headers = extraHeaders;
  std::string t = token == "<fixture>" ? token_ : token;
  if (!t.empty()) headers.emplace("dalo-auth-token", t);
  // A method name that matches no branch keeps this empty result and is reported below as a failed
  // request.
  httplib::Result res{nullptr, httplib::Error::Unknown};
  if (method == "GET")
    res = client.Get(path, headers);
  else if (method == "POST")
    res = client.Post(path, headers, text, contentType.c_str());
  else if (method == "PUT")
    res = client.Put(path, headers, text, contentType.c_str());
  else if (method == "PATCH")
    res = client.Patch(path, headers, text, contentType.c_str());
  else if (method == "DELETE")
    res = client.Delete(path, headers, text, contentType.c_str());
  Reply reply;
  if (!res) {
    ADD_FAILURE() << method << " " << path << " failed: " << httplib::to_string(res.error());
    return reply;
  }
  reply.status = res->status;
  reply.text = res->body;
  reply.headers = res->headers;
  // With exceptions off, text that is not JSON parses to a discarded value. It is turned into
  // null, so `body` is null for such answers while `text` keeps what arrived.
  if (!res->body.empty()) reply.body = json::parse(res->body, nullptr, false);
  if (reply.body.is_discarded()) reply.body = nullptr;
  return reply;
}

Reply SimFixture::admin(const std::string& method, const std::string& path, const json& body) {
  return call(method, path, body, "");
}

void SimFixture::advance_clock(double seconds) {
  ASSERT_EQ(admin("POST", "/_sim/clock/advance", {{"seconds", seconds}}).status, 200);
}

json SimFixture::sddc_config(const std::string& name, int hosts) {
  // As the provider sends it: optional texts present but empty.
  return {{"name", name},
          {"num_hosts", hosts},
          {"region", "US_WEST_2"},
          {"provider", "AWS"},
          {"storage_capacity", 0},
          {"vpc_cidr", ""},
          {"vxlan_subnet", ""},
          {"skip_creating_vxlan", true},
          {"sso_domain", "qel.local"},
          {"sddc_template_id", ""},
          {"deployment_type", "SingleAZ"},
          {"host_instance_type", ""},
          {"account_link_config", {{"delay_account_link", false}}}};
}

std::string SimFixture::create_ready_sddc(const std::string& name, int hosts) {
  Reply created = post(org_path("/sddcs"), sddc_config(name, hosts));
  // EXPECT is used because ASSERT only works in functions that return nothing, and this one
  // returns the id.
  EXPECT_EQ(created.status, 201) << created.text;
  std::string id = created.body.value("resource_id", "");
  Reply task = get(org_path("/tasks/" + created.body.value("id", "")));
  EXPECT_EQ(task.body.value("status", ""), "FINISHED") << task.text;
  return id;
}

}  // namespace qelsim::testing
