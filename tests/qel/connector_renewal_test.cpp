// The two ways a handler builds its clients on the shared wrapper: a client
// on RenewingConnector() sends the renewed access token after
// authenticate(); a client on Connector() keeps the token of its moment.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "qel/clientconnector.hpp"
#include "runtime/lib/rest/support/local_server.hpp"
#include "services/qel/orgs/tasks_client.hpp"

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

  std::shared_ptr<ConnectorWrapper> Wrapper() const {
    auto connector = NewClientConnectorByRefreshToken("refresh-1", server_.BaseUrl(), server_.BaseUrl());
    EXPECT_TRUE(connector.has_value()) << connector.error();
    return std::make_shared<ConnectorWrapper>(*connector, "refresh-1", "org-1", server_.BaseUrl(), server_.BaseUrl());
  }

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

}  // namespace
}  // namespace qel
