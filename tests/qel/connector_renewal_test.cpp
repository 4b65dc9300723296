// The two ways a handler builds its clients on the shared wrapper: a client
// on RenewingConnector() sends the renewed access token after
// authenticate(); a client on Connector() keeps the token of its moment.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "qel/clientconnector.hpp"
#include "qel/service_errors.hpp"
#include "runtime/lib/rest/support/local_server.hpp"
#include "services/qel/orgs/tasks_client.hpp"
#include "local_provider_meta.hpp"

namespace qel {
namespace {

using plix::rest::testing::LocalServer;

constexpr const char* kTask =
    R"({"updated": "2024-01-02T03:04:05Z", "user_id": "u-1", "updated_by_user_id": "u-1",
        "created": "2024-01-02T03:04:05Z", "version": 1, "user_name": "someone@example.com",
        "id": "task-1", "status": "IN_PROGRESS"})";

// The console and the service on one server: the token endpoint hands out
// "token-1", "token-2", ...; every other path answers a task.
class Service {
 public:
  Service()
      : server_([this](const httplib::Request& req, httplib::Response& res) {
          if (req.path == kTokenPath) {
            res.set_content(R"({"access_token":"token-)" + std::to_string(++issued_) + R"("})", "application/json");
          } else {
            res.set_content(kTask, "application/json");
          }
        }) {}

  std::shared_ptr<ConnectorWrapper> Wrapper() const { return test::LocalWrapper(server_.BaseUrl()); }

  // The access token the service saw on its latest task request.
  std::string LastToken() const {
    const auto requests = server_.Requests();
    for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
      if (it->path != kTokenPath) return it->Header("Dalo-Auth-Token");
    }
    return "<none>";
  }

 private:
  std::atomic<int> issued_{0};
  LocalServer server_;
};

TEST(ConnectorRenewalTest, ClientOnTheRenewingConnectorSendsTheNewTokenAfterARenewal) {
  Service service;
  auto wrapper = service.Wrapper();
  auto client = services::orgs::NewDefaultTasksClient(wrapper->RenewingConnector());

  ASSERT_TRUE(client.Get("org-1", "task-1").has_value());
  EXPECT_EQ(service.LastToken(), "token-1");

  ASSERT_TRUE(wrapper->authenticate().has_value());
  auto task = client.Get("org-1", "task-1");
  ASSERT_TRUE(task.has_value()) << task.error().Text();
  EXPECT_EQ(task->Status, "IN_PROGRESS");
  EXPECT_EQ(service.LastToken(), "token-2");
}

TEST(ConnectorRenewalTest, ClientOnConnectorKeepsTheTokenOfItsMoment) {
  Service service;
  auto wrapper = service.Wrapper();
  auto held = services::orgs::NewDefaultTasksClient(wrapper->Connector());

  ASSERT_TRUE(wrapper->authenticate().has_value());
  ASSERT_TRUE(held.Get("org-1", "task-1").has_value());
  EXPECT_EQ(service.LastToken(), "token-1");

  // A client taken after the renewal has the new token.
  ASSERT_TRUE(services::orgs::NewDefaultTasksClient(wrapper->Connector()).Get("org-1", "task-1").has_value());
  EXPECT_EQ(service.LastToken(), "token-2");
}

// The console and a service that accepts only the latest access token (or,
// with `refuseAll`, none): a token the console has since replaced is
// answered with 401, as an expired one is.
class ExpiringService {
 public:
  ExpiringService()
      : server_(
            [this](const httplib::Request& req, httplib::Response& res) {
              if (req.path == kTokenPath) {
                // Slow enough that callers refused at the same moment meet
                // while the exchange runs.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                res.set_content(R"({"access_token":"token-)" + std::to_string(++issued) + R"("})", "application/json");
                return;
              }
              ++calls;
              if (refuseAll || req.get_header_value("Dalo-Auth-Token") != "token-" + std::to_string(issued)) {
                res.status = 401;
                res.set_content(R"({"error_code": "unauthenticated"})", "application/json");
                return;
              }
              res.set_content(kTask, "application/json");
            },
            nullptr, 16) {}

  std::shared_ptr<ConnectorWrapper> Wrapper() const { return test::LocalWrapper(server_.BaseUrl()); }

  // The access token expires: the console hands out a new one to someone else.
  void Expire() {
    auto connector = NewClientConnectorByRefreshToken("refresh-1", server_.BaseUrl(), server_.BaseUrl());
    ASSERT_TRUE(connector.has_value());
  }

  std::atomic<int> issued{0};
  std::atomic<int> calls{0};
  std::atomic<bool> refuseAll{false};

 private:
  LocalServer server_;
};

TEST(ConnectorRenewalTest, ACallRefusedForItsTokenIsRenewedOnceAndSentAgain) {
  ExpiringService service;
  auto wrapper = service.Wrapper();
  // Clients of both kinds, made before the token expires.
  auto held = services::orgs::NewDefaultTasksClient(wrapper->Connector());
  auto renewing = services::orgs::NewDefaultTasksClient(wrapper->RenewingConnector());
  service.Expire();

  auto task = held.Get("org-1", "task-1");
  ASSERT_TRUE(task.has_value()) << task.error().Text();
  EXPECT_EQ(service.issued, 3) << "one exchange at the start, one to expire, one renewal";
  EXPECT_EQ(service.calls, 2);
  // The renewed token is the wrapper's now: the other client needs no exchange.
  ASSERT_TRUE(renewing.Get("org-1", "task-1").has_value());
  EXPECT_EQ(service.issued, 3);
  EXPECT_EQ(service.calls, 3);

  // Refused again with the renewed token: that answer stands, after one renewal.
  service.refuseAll = true;
  auto refused = held.Get("org-1", "task-1");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().Text(), kErrUnauthenticated);
  EXPECT_EQ(service.issued, 4);
  EXPECT_EQ(service.calls, 5);
}

TEST(ConnectorRenewalConcurrencyTest, CallersRefusedAtOnceShareOneRenewal) {
  ExpiringService service;
  auto wrapper = service.Wrapper();
  service.Expire();
  std::vector<std::thread> callers;
  std::atomic<int> succeeded{0};
  for (int i = 0; i < 8; ++i) {
    callers.emplace_back([&] {
      if (services::orgs::NewDefaultTasksClient(wrapper->Connector()).Get("org-1", "task-1")) ++succeeded;
    });
  }
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(succeeded, 8);
  EXPECT_EQ(service.issued, 3) << "one exchange at the start, one to expire, one renewal for all";
}

}  // namespace
}  // namespace qel
