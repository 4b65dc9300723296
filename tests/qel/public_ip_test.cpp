// The public IP handlers against a local network manager: what they send,
// the replies the simulator never gives (a created record without an id, a
// listed record without a display name) and the texts of every failure.
#include <gtest/gtest.h>

#include <any>
#include <cstdlib>
#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "qel/clientconnector.hpp"
#include "qel/provider.hpp"
#include "runtime/lib/rest/support/local_server.hpp"
#include "tfplugin/test_support.hpp"

namespace qel {
namespace {

using plix::rest::testing::LocalServer;
using plix::rest::testing::ReceivedRequest;

constexpr const char* kAddresses = "/proxy/cloud-service/api/v1/infra/public-ips";

// The console and one SDDC's network manager on one local server: the token
// endpoint answers the refresh token "refresh-1" and refuses any other, the
// test's handler answers everything else.
class NetworkManager {
 public:
  explicit NetworkManager(plix::rest::testing::Handler answer)
      : server_([answer = std::move(answer)](const httplib::Request& req, httplib::Response& res) {
          if (req.path != kTokenPath) return answer(req, res);
          if (req.body == "refresh_token=refresh-1") {
            res.set_content(R"({"access_token":"access-1"})", "application/json");
          } else {
            res.status = 400;
            res.set_content("unknown refresh token", "text/plain");
          }
        }) {}

  std::string ProxyUrl() const { return server_.BaseUrl() + "/proxy/sks-grixt-manager"; }

  // The provider configured with this server as its console; its own
  // connector points nowhere, since the public IP handlers must not use it.
  // A failing read is reported at once, not tried again (the HTTP client's
  // own tests cover retries).
  std::any Meta() const {
    auto connector = plix::protocol::client::NewRestConnector("http://127.0.0.1:1", plix::rest::HttpClient());
    plix::rest::HttpClientSettings settings;
    settings.transientRetry.maxAttempts = 1;
    return std::any(std::make_shared<ConnectorWrapper>(connector, "refresh-1", "org-1", "http://127.0.0.1:1",
                                                       server_.BaseUrl(), settings));
  }

  // The requests after the token exchanges.
  std::vector<ReceivedRequest> ServiceRequests() const {
    std::vector<ReceivedRequest> out;
    for (auto& r : server_.Requests()) {
      if (r.path != kTokenPath) out.push_back(std::move(r));
    }
    return out;
  }

 private:
  LocalServer server_;
};

void Reply(httplib::Response& res, int status, const std::string& body) {
  res.status = status;
  res.set_content(body, "application/json");
}

class PublicIpHandlerTest : public ::testing::Test {
 protected:
  // The configure step leaves the refresh token here for these handlers.
  void SetUp() override { ::setenv("API_TOKEN", "refresh-1", 1); }
  void TearDown() override { ::unsetenv("API_TOKEN"); }

  const tfplugin::Resource resource_ = resourcePublicIp();
  tfplugin::Context ctx_;
};

TEST_F(PublicIpHandlerTest, CreateSendsAFreshUuidAndKeepsTheIdTheServiceAnswersFor) {
  constexpr const char* kEcho = "<the id sent>";
  struct Case {
    const char* name;
    const char* displayName;
    const char* replyId;  // the reply's "id"; null: none, kEcho: the id in the request
  };
  const Case cases[] = {
      {"reply with an id of the service's", "web", "svc-7"},
      {"reply echoing the id, no display name", "", kEcho},
      {"reply without an id", "web", nullptr},
      {"reply with an empty id", "web", ""},
  };
  const std::regex uuid4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::vector<std::string> sentIds;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NetworkManager manager([&](const httplib::Request& req, httplib::Response& res) {
      const std::string id = req.path.substr(req.path.rfind('/') + 1);
      if (req.method == "PUT") {
        nlohmann::json reply = {{"ip", "52.0.0.9"}, {"display_name", c.displayName}};
        if (c.replyId != nullptr) reply["id"] = c.replyId == kEcho ? id : c.replyId;
        Reply(res, 200, reply.dump());
      } else {
        Reply(res, 200, R"({"id": ")" + id + R"(", "ip": "52.0.0.9", "display_name": "read back"})");
      }
    });
    auto d = tfplugin::test::NewResourceData(
        resource_, {}, {{"grixt_reverse_proxy_url", manager.ProxyUrl()}, {"display_name", c.displayName}});

    const auto status = resource_.create(ctx_, *d, manager.Meta());

    ASSERT_TRUE(status) << status.Message();
    const auto requests = manager.ServiceRequests();
    ASSERT_EQ(requests.size(), 2u);
    const std::string sentId = requests[0].path.substr(std::string(kAddresses).size() + 1);
    EXPECT_TRUE(std::regex_match(sentId, uuid4)) << sentId;
    sentIds.push_back(sentId);
    EXPECT_EQ(requests[0].method, "PUT");
    // The display name always goes, the address never.
    EXPECT_EQ(nlohmann::json::parse(requests[0].body),
              nlohmann::json({{"display_name", c.displayName}, {"id", sentId}}));
    // The service's id when it names one, else the id this create chose.
    const std::string expectedId =
        c.replyId == nullptr || c.replyId == kEcho || *c.replyId == '\0' ? sentId : std::string(c.replyId);
    EXPECT_EQ(d->Id(), expectedId);
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].path, std::string(kAddresses) + "/" + expectedId);
    const auto state = tfplugin::test::StateOf(*d);
    EXPECT_EQ(state.Get("ip"), tfplugin::Value("52.0.0.9"));
    EXPECT_EQ(state.Get("display_name"), tfplugin::Value("read back"));
  }
  // Each create chose an id of its own.
  std::sort(sentIds.begin(), sentIds.end());
  EXPECT_EQ(std::unique(sentIds.begin(), sentIds.end()), sentIds.end());
}

TEST_F(PublicIpHandlerTest, ReadWithoutIdLooksTheAddressUpByDisplayName) {
  struct Case {
    const char* name;
    const char* displayName;
    const char* list;     // reply to the listing; null: no listing expected
    tfplugin::Value ip;   // written, or null
  };
  const Case cases[] = {
      {"no display name: nothing to look up", "", nullptr, tfplugin::Value()},
      {"records without a name are passed over, the first match wins", "web",
       R"({"results": [{"id": "a", "ip": "52.0.0.1"}, {"id": "b", "ip": "52.0.0.2", "display_name": "other"},
                       {"id": "c", "ip": "52.0.0.3", "display_name": "web"},
                       {"id": "d", "ip": "52.0.0.4", "display_name": "web"}]})",
       tfplugin::Value("52.0.0.3")},
      {"no match", "web", R"({"results": [{"id": "a", "ip": "52.0.0.1"}], "result_count": 1})", tfplugin::Value()},
      {"no results member", "web", R"({"result_count": 0})", tfplugin::Value()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NetworkManager manager([&](const httplib::Request&, httplib::Response& res) { Reply(res, 200, c.list); });
    auto d = tfplugin::test::NewResourceData(
        resource_, {}, {{"grixt_reverse_proxy_url", manager.ProxyUrl()}, {"display_name", c.displayName}});

    const auto status = resource_.read(ctx_, *d, manager.Meta());

    ASSERT_TRUE(status) << status.Message();
    const auto requests = manager.ServiceRequests();
    if (c.list == nullptr) {
      EXPECT_TRUE(requests.empty());
    } else {
      ASSERT_EQ(requests.size(), 1u);
      EXPECT_EQ(requests[0].method, "GET");
      EXPECT_EQ(requests[0].path, kAddresses);
    }
    EXPECT_EQ(tfplugin::test::StateOf(*d).Get("ip"), c.ip);
    EXPECT_EQ(d->Id(), "");  // this path never sets the id
  }
}

TEST_F(PublicIpHandlerTest, FailuresGiveTheirMessages) {
  enum class Op { Create, Read, Update, Delete };
  struct Case {
    const char* name;
    Op op;
    const char* id;  // the stored id
    bool proxyUrl;   // whether the state has one
    int status;      // the network manager's answer
    std::string message;  // the first error's summary; empty: success
    const char* idAfter;  // kChosenId: the id the allocation was sent to
    int getStatus = 0;    // the answer to reads when it differs from `status`
    int listStatus = 0;   // the answer to the listing when it differs from reads
  };
  static constexpr const char* kChosenId = "<chosen>";
  const std::string connector = "Error getting connector for reverse proxy url : ";
  const Case cases[] = {
      {"no proxy URL", Op::Read, "ip-1", false, 200,
       connector + "GRIX reverse proxy url is required for Public IP resource creation.", "ip-1"},
      {"no proxy URL on update", Op::Update, "ip-1", false, 200,
       connector + "GRIX reverse proxy url is required for Public IP resource creation.", "ip-1"},
      // The id was chosen before the call, so the address may exist under it:
      // it is recorded, and the next refresh settles whether it does.
      {"allocation rejected", Op::Create, "", true, 400,
       "Error creating public IP : com.zandor.plix.std.errors.invalid_request", kChosenId},
      {"allocated, then not found on the read", Op::Create, "", true, 200, "Public IP with ID ip-1 not found", "ip-1",
       404, 200},
      {"address gone", Op::Read, "ip-1", true, 404, "", "", 0, 200},
      {"read fails", Op::Read, "ip-1", true, 503,
       "Error getting public IP with ID ip-1 : com.zandor.plix.std.errors.service_unavailable", "ip-1"},
      {"listing fails", Op::Read, "", true, 500,
       "Error getting list of public IPs : com.zandor.plix.std.errors.internal_server_error", ""},
      {"release rejected", Op::Delete, "ip-1", true, 403,
       "Error deleting public IP with ID ip-1 : com.zandor.plix.std.errors.unauthorized", "ip-1"},
      {"released", Op::Delete, "ip-1", true, 204, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string lastPath;
    NetworkManager manager([&](const httplib::Request& req, httplib::Response& res) {
      lastPath = req.path;
      const bool listing = req.method == "GET" && req.path == kAddresses;
      int status = req.method == "GET" && c.getStatus != 0 ? c.getStatus : c.status;
      if (listing && c.listStatus != 0) status = c.listStatus;
      if (status == 204) {
        res.status = 204;
      } else if (listing && status == 200) {
        Reply(res, 200, R"({"results": []})");
      } else {
        Reply(res, status, status == 200 ? R"({"id": "ip-1"})" : R"({"error_code": "x"})");
      }
    });
    tfplugin::ValueMap values{{"id", c.id}, {"display_name", "web"}};
    if (c.proxyUrl) values["grixt_reverse_proxy_url"] = manager.ProxyUrl();
    auto d = tfplugin::test::NewResourceData(resource_, c.op == Op::Create ? tfplugin::ValueMap{} : values, values);
    const auto meta = manager.Meta();

    const auto status = c.op == Op::Create   ? resource_.create(ctx_, *d, meta)
                        : c.op == Op::Read   ? resource_.read(ctx_, *d, meta)
                        : c.op == Op::Update ? resource_.update(ctx_, *d, meta)
                                             : resource_.del(ctx_, *d, meta);

    if (c.message.empty()) {
      EXPECT_TRUE(status) << status.Message();
    } else {
      ASSERT_FALSE(status);
      EXPECT_EQ(status.diagnostics().front().summary, c.message);
    }
    if (c.idAfter == kChosenId) {
      EXPECT_FALSE(d->Id().empty());
      EXPECT_EQ(lastPath.substr(lastPath.rfind('/') + 1), d->Id());
    } else {
      EXPECT_EQ(d->Id(), c.idAfter);
    }
  }
}

// A read by id that answers "not found" is checked against the list of
// addresses before the address is forgotten: forgetting one that is still
// allocated would make the next apply allocate a second one.
TEST_F(PublicIpHandlerTest, NotFoundIsConfirmedByTheListBeforeTheAddressIsForgotten) {
  struct Case {
    const char* name;
    int listStatus;
    const char* list;     // the listing's reply
    std::string message;  // the error's summary; empty: success
    const char* idAfter;
    const char* ip;           // what the state holds after the read, when kept
    const char* displayName;
  };
  const Case cases[] = {
      {"not listed either: forgotten", 200,
       R"({"results": [{"ip": "52.0.0.8", "display_name": "web"}, {"id": "ip-2", "ip": "52.0.0.2"}]})", "", "", nullptr,
       nullptr},
      {"listed: kept, read from the list", 200,
       R"({"results": [{"id": "ip-2", "ip": "52.0.0.2"}, {"id": "ip-1", "ip": "52.0.0.9", "display_name": "db"}]})", "",
       "ip-1", "52.0.0.9", "db"},
      {"list answers not found too, the SDDC not known gone: the read fails and forgets nothing", 404,
       R"({"error_code": "x"})", "Error getting public IP with ID ip-1 : com.zandor.plix.std.errors.not_found", "ip-1",
       "52.0.0.1", "web"},
      {"list fails: the read fails and forgets nothing", 503, R"({"error_code": "x"})",
       "Error getting public IP with ID ip-1 : com.zandor.plix.std.errors.not_found", "ip-1", "52.0.0.1", "web"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NetworkManager manager([&](const httplib::Request& req, httplib::Response& res) {
      if (req.path == kAddresses) return Reply(res, c.listStatus, c.list);
      Reply(res, 404, R"({"error_code": "x"})");
    });
    const tfplugin::ValueMap values{
        {"id", "ip-1"}, {"grixt_reverse_proxy_url", manager.ProxyUrl()}, {"display_name", "web"}, {"ip", "52.0.0.1"}};
    auto d = tfplugin::test::NewResourceData(resource_, values, values);

    const auto status = resource_.read(ctx_, *d, manager.Meta());

    if (c.message.empty()) {
      EXPECT_TRUE(status) << status.Message();
    } else {
      ASSERT_FALSE(status);
      EXPECT_EQ(status.diagnostics().front().summary, c.message);
    }
    EXPECT_EQ(d->Id(), c.idAfter);
    const auto requests = manager.ServiceRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, std::string(kAddresses) + "/ip-1");
    EXPECT_EQ(requests[1].path, kAddresses);
    if (c.ip == nullptr) continue;
    const auto state = tfplugin::test::StateOf(*d);
    EXPECT_EQ(state.Get("ip"), tfplugin::Value(c.ip));
    EXPECT_EQ(state.Get("display_name"), tfplugin::Value(c.displayName));
  }
}

TEST_F(PublicIpHandlerTest, RefusedTokenExchangeIsWrappedTwice) {
  ::setenv("API_TOKEN", "stale", 1);
  NetworkManager manager([](const httplib::Request&, httplib::Response& res) { Reply(res, 200, "{}"); });
  auto d = tfplugin::test::NewResourceData(resource_, {}, {{"grixt_reverse_proxy_url", manager.ProxyUrl()}});

  const auto status = resource_.create(ctx_, *d, manager.Meta());

  EXPECT_FALSE(status);
  EXPECT_EQ(status.Message(),
            "Error getting connector for reverse proxy url : Error creating connector : status code 400 trying to get "
            "dalo auth token. unknown refresh token ");
  EXPECT_TRUE(manager.ServiceRequests().empty());
}

}  // namespace
}  // namespace qel
