// Failures as a caller of a generated client sees them: a failure status or
// a transport failure becomes the typed standard error record whose text is
// its identifier, when the client knows the error; an identifier no
// operation of the client declares gives the missing-binding-type error.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lib/plix/std/errors/standard_errors.hpp"
#include "runtime/lib/rest/http_client.hpp"
#include "runtime/protocol/client/rest_connector.hpp"
#include "services/grixt-qel-aws-integration/api/grix_qel_aws_integration_client.hpp"
#include "services/qel/draas/site_recovery_client.hpp"
#include "services/qel/orgs/sddcs_client.hpp"
#include "services/support/recording_server.hpp"

namespace qel::services {
namespace {

namespace stderrors = plix::stderrors;
using client::CallError;
using client::ConnectorPtr;

// An error the operation does not declare: the converter's text, and the
// error's identifier in brackets.
const std::string kMissingBindingType = " Binding type cannot be nil";

struct ErrorCase {
  std::string name;
  int status;
  std::string reply;
  std::function<std::expected<void, CallError>(const ConnectorPtr&)> call;
  std::string text;
  // Tells whether the record is of the expected kind; null for plain errors.
  std::function<bool(const CallError&)> isExpectedRecord;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

template <class T>
std::expected<void, CallError> Drop(std::expected<T, CallError> result) {
  if (!result) return std::unexpected(result.error());
  return {};
}

template <class E>
std::function<bool(const CallError&)> Is() {
  return [](const CallError& e) { return e.template As<E>() != nullptr; };
}

auto SddcsGet = [](const ConnectorPtr& c) { return Drop(orgs::NewDefaultSddcsClient(c).Get("org-1", "sddc-1")); };
auto SddcsDelete = [](const ConnectorPtr& c) {
  return Drop(orgs::NewDefaultSddcsClient(c).Delete("org-1", "sddc-1", std::nullopt, std::nullopt, std::nullopt));
};
auto SiteRecoveryGet = [](const ConnectorPtr& c) {
  return Drop(draas::NewDefaultSiteRecoveryClient(c).Get("org-1", "sddc-1"));
};
auto ListPublicIps = [](const ConnectorPtr& c) {
  return Drop(grixt_qel_aws_integration::api::NewDefaultGrixQelAwsIntegrationClient(c).ListPublicIps());
};
auto DeletePublicIp = [](const ConnectorPtr& c) {
  return grixt_qel_aws_integration::api::NewDefaultGrixQelAwsIntegrationClient(c).DeletePublicIp("ip-1", std::nullopt);
};

std::vector<ErrorCase> Cases() {
  return {
      {"NotFound", 404, R"({"message": "SDDC sddc-1 not found"})", SddcsGet, "com.zandor.plix.std.errors.not_found",
       Is<stderrors::NotFound>()},
      // Only the other operations of the site recovery client declare it.
      {"NotFoundDeclaredByAnotherOperation", 404, "{}", SiteRecoveryGet, "com.zandor.plix.std.errors.not_found",
       Is<stderrors::NotFound>()},
      {"InvalidRequest", 400, R"({"message": "already deleted"})", SddcsDelete,
       "com.zandor.plix.std.errors.invalid_request", Is<stderrors::InvalidRequest>()},
      {"Unauthenticated", 401, "", SddcsGet, "com.zandor.plix.std.errors.unauthenticated",
       Is<stderrors::Unauthenticated>()},
      {"CommonInternalServerError", 502, "", SiteRecoveryGet, "com.zandor.plix.std.errors.internal_server_error",
       Is<stderrors::InternalServerError>()},
      {"NetworkServiceUnavailable", 503, "", ListPublicIps, "com.zandor.plix.std.errors.service_unavailable",
       Is<stderrors::ServiceUnavailable>()},
      {"NetworkNotFoundWithoutOutput", 404, "", DeletePublicIp, "com.zandor.plix.std.errors.not_found",
       Is<stderrors::NotFound>()},
      // A proxy's reply that is JSON but no object carries no data, as an
      // empty body: a read still learns that the object is gone.
      {"NotFoundWithAStringBody", 404, R"("Not Found")", SddcsGet, "com.zandor.plix.std.errors.not_found",
       Is<stderrors::NotFound>()},
      {"NotFoundWithAnArrayBody", 404, R"(["Not", "Found"])", SddcsGet, "com.zandor.plix.std.errors.not_found",
       Is<stderrors::NotFound>()},
      {"ServiceUnavailableWithANumberBody", 503, "503", ListPublicIps, "com.zandor.plix.std.errors.service_unavailable",
       Is<stderrors::ServiceUnavailable>()},
      {"InvalidRequestWithNullBody", 400, "null", SddcsDelete, "com.zandor.plix.std.errors.invalid_request",
       Is<stderrors::InvalidRequest>()},
      // Identifiers the status table produces but no operation declares.
      {"ConcurrentChangeUndeclared", 409, "", SddcsGet,
       kMissingBindingType + " [com.zandor.plix.std.errors.concurrent_change]", nullptr},
      {"ResourceBusyUndeclared", 423, "", SiteRecoveryGet,
       kMissingBindingType + " [com.zandor.plix.std.errors.resource_busy]", nullptr},
      // The network integration client declares no unauthenticated error.
      {"NetworkUnauthenticatedUndeclared", 401, "", ListPublicIps,
       kMissingBindingType + " [com.zandor.plix.std.errors.unauthenticated]", nullptr},
  };
}

class ClientErrors : public ::testing::TestWithParam<ErrorCase> {
 protected:
  testing::RecordingServer server_;
};

// A transient failure is reported at once, not tried again (the HTTP
// client's own tests cover retries).
plix::rest::HttpClient NoRetries() {
  plix::rest::HttpClientSettings settings;
  settings.transientRetry.maxAttempts = 1;
  return plix::rest::HttpClient(settings);
}

TEST_P(ClientErrors, BecomeTheCallersError) {
  const ErrorCase& c = GetParam();
  server_.Reply(c.status, c.reply);
  auto result = c.call(plix::protocol::client::NewRestConnector(server_.BaseUrl(), NoRetries()));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().Text(), c.text);
  if (c.isExpectedRecord) {
    ASSERT_NE(result.error().StandardError(), nullptr);
    EXPECT_TRUE(c.isExpectedRecord(result.error()));
    EXPECT_EQ(result.error().StandardError()->Text(), c.text);
  } else {
    EXPECT_EQ(result.error().StandardError(), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Replies, ClientErrors, ::testing::ValuesIn(Cases()),
                         [](const auto& instance) { return instance.param.name; });

TEST(ClientErrorRecords, CarryTheReplyAndTheErrorType) {
  testing::RecordingServer server;
  server.Reply(404, R"({"message": "SDDC sddc-1 not found"})");
  auto result = SddcsGet(plix::protocol::client::NewRestConnector(server.BaseUrl(), plix::rest::HttpClient()));
  ASSERT_FALSE(result.has_value());
  const auto* notFound = result.error().As<stderrors::NotFound>();
  ASSERT_NE(notFound, nullptr);
  ASSERT_NE(notFound->Data, nullptr);
  EXPECT_EQ(notFound->Data->String("message").value_or(""), "SDDC sddc-1 not found");
  ASSERT_TRUE(notFound->ErrorType.has_value());
  EXPECT_EQ(notFound->ErrorType->Text(), "NOT_FOUND");
  EXPECT_TRUE(notFound->Messages.empty());
}

TEST(ClientErrorRecords, UnauthenticatedHasNoChallenge) {
  testing::RecordingServer server;
  server.Reply(401, "");
  auto result = SddcsGet(plix::protocol::client::NewRestConnector(server.BaseUrl(), plix::rest::HttpClient()));
  ASSERT_FALSE(result.has_value());
  const auto* unauthenticated = result.error().As<stderrors::Unauthenticated>();
  ASSERT_NE(unauthenticated, nullptr);
  EXPECT_FALSE(unauthenticated->Challenge.has_value());
}

TEST(ClientErrorRecords, RefusedConnectionIsServiceUnavailable) {
  std::string url;
  {
    testing::RecordingServer closed;  // a port that was just free
    url = closed.BaseUrl();
  }
  auto result = SddcsGet(plix::protocol::client::NewRestConnector(url, plix::rest::HttpClient()));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().Text(), "com.zandor.plix.std.errors.service_unavailable");
  const auto* unavailable = result.error().As<stderrors::ServiceUnavailable>();
  ASSERT_NE(unavailable, nullptr);
  ASSERT_EQ(unavailable->Messages.size(), 2u);
  EXPECT_EQ(unavailable->Messages[0].Id, "plix.server.unavailable");
  // Then the failure's own text: which address, and what happened.
  EXPECT_EQ(unavailable->Messages[1].Id, "plix.protocol.client.transport.refused");
  EXPECT_EQ(result.error().TextWithDetail(),
            "com.zandor.plix.std.errors.service_unavailable [Service not available; GET \"" + url +
                "/qel/api/orgs/org-1/sddcs/sddc-1\": connection refused]");
}

}  // namespace
}  // namespace qel::services
