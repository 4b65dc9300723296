// HTTPS with the generated certificate, and the request log.
#include <fstream>

#include "sim_fixture.hpp"

namespace qelsim::testing {
namespace {

class Tls : public SimFixture {
 protected:
  // Left empty so that no plain HTTP server is started first. The test starts its own with TLS.
  void SetUp() override {}
};

TEST_F(Tls, ClientsThatTrustTheWrittenCertificateConnect) {
  TempDir dir;
  std::string cert = dir.path("cert.pem");
  start(options([&](ServerOptions& o) {
    o.tls = true;
    o.certOut = cert;
  }));
  ASSERT_TRUE(server_->base_url().starts_with("https://127.0.0.1:"));

  httplib::SSLClient trusting("127.0.0.1", server_->port());
  // The file is written by the time `start` returns, and it serves as the client's only source of
  // trust.
  trusting.set_ca_cert_path(cert.c_str());
  trusting.enable_server_certificate_verification(true);
  auto ok = trusting.Get("/_sim/health");
  ASSERT_TRUE(ok) << httplib::to_string(ok.error());
  EXPECT_EQ(ok->status, 200);

  // The same certificate has to be valid for the host name as well as for the address.
  httplib::SSLClient byName("localhost", server_->port());
  byName.set_ca_cert_path(cert.c_str());
  byName.enable_server_certificate_verification(true);
  EXPECT_TRUE(byName.Get("/_sim/health"));

  httplib::SSLClient untrusting("127.0.0.1", server_->port());
  // No file of this name exists, so this client has nothing to trust and the request must fail
  // before any answer.
  untrusting.set_ca_cert_path(dir.path("none.pem").c_str());
  untrusting.enable_server_certificate_verification(true);
  EXPECT_FALSE(untrusting.Get("/_sim/health"));
}

class RequestLogging : public SimFixture {
 protected:
  void SetUp() override {
    // `dir_` is a member, so it exists before SetUp and is removed only after TearDown has stopped
    // the server that writes into it.
    start(options([&](ServerOptions& o) { o.requestLog = dir_.path("requests.jsonl"); }));
  }

  // The log holds one JSON document per line. A line that is not JSON throws and fails the test.
  std::vector<json> entries() {
    std::ifstream in(dir_.path("requests.jsonl"));
    std::vector<json> out;
    for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
    return out;
  }

  TempDir dir_;
};

TEST_F(RequestLogging, EveryApiRequestIsLoggedBeforeItsAnswerArrives) {
  post(org_path("/sddcs?validateOnly=true"), sddc_config("logged", 1));
  admin("GET", "/_sim/health");
  auto log = entries();
  // The order is fixed: the post finds `token_` empty, so the exchange is sent first and becomes
  // `log[0]`.
  ASSERT_EQ(log.size(), 2u) << "the token exchange and the creation; admin calls are not logged";

  const json& exchange = log[0];
  EXPECT_EQ(exchange["path"], "/dalo/gateway/am/api/auth/api-tokens/authorize");
  // The exchange sends a form and not JSON, so its body is logged as text with only the value
  // replaced.
  EXPECT_EQ(exchange["body"], "refresh_token=<redacted>");
  EXPECT_EQ(exchange["status"], 200);

  const json& create = log[1];
  EXPECT_EQ(create["method"], "POST");
  EXPECT_EQ(create["path"], org_path("/sddcs"));
  // The query is logged as an object of its own, which is why the path above carries no "?".
  EXPECT_EQ(create["query"], json({{"validateOnly", "true"}}));
  EXPECT_EQ(create["headers"]["dalo-auth-token"], "<redacted>");
  EXPECT_EQ(create["headers"]["content-type"], "application/json");
  EXPECT_EQ(create["body"]["name"], "logged");
  EXPECT_EQ(create["status"], 201);
  EXPECT_TRUE(create["time"].is_string());
  // Searches the raw text, so the token would be found in any member of any entry. An empty
  // `token_` would match at position 0 and fail the check.
  std::ifstream raw(dir_.path("requests.jsonl"));
  std::string text((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find(token_), std::string::npos) << "the access token never reaches the log";
}

TEST(RequestLogEntry, RedactsSecretMembersOfJsonBodies) {
  // Builds the request by hand and needs no server. The query is given only in `target`, and that
  // is where the entry must take it from.
  httplib::Request req;
  req.method = "POST";
  req.path = "/x";
  req.target = "/x?api_token=abc&plain=1";
  req.body = R"({"password":"p","nested":{"refreshToken":"t","keep":"k"},"list":[{"secret":"s"}]})";
  // Secret members have to be found at every depth shown: at the top, in a nested object and in an
  // object inside a list. Their neighbours stay readable.
  json entry = request_log_entry(req, 200, "now");
  EXPECT_EQ(entry["body"]["password"], "<redacted>");
  EXPECT_EQ(entry["body"]["nested"]["refreshToken"], "<redacted>");
  EXPECT_EQ(entry["body"]["nested"]["keep"], "k");
  EXPECT_EQ(entry["body"]["list"][0]["secret"], "<redacted>");
  EXPECT_EQ(entry["query"], json({{"api_token", "<redacted>"}, {"plain", "1"}}));
}

}  // namespace
}  // namespace qelsim::testing
