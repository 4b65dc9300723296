/*
 * These tests fix what a REST connector holds when new, how its setters replace state, and what it
 * hands out. Each test builds its own connector, so nothing carries over between them. The main
 * path runs from the stored security and application contexts into NewExecutionContext, which
 * writes a new opId into the connector's application context and creates that context first if
 * there is none. The provider and type converter are checked last.
 */
#include <gtest/gtest.h>

#include "runtime/bindings/type_converter.hpp"
#include "runtime/protocol/client/rest_connector.hpp"

namespace plix::protocol::client {
namespace {

std::shared_ptr<RestConnector> MakeConnector() {
  return NewRestConnector("https://qel.example/base", rest::HttpClient());
}

TEST(RestConnectorTest, NewConnectorHasOnlyUrlClientAndContentTypeFlag) {
  auto connector = MakeConnector();
  EXPECT_EQ(connector->Url(), "https://qel.example/base");
  EXPECT_EQ(connector->SecurityContext(), nullptr);
  EXPECT_EQ(connector->ApplicationContext(), nullptr);
  EXPECT_FALSE(connector->ConnectionMetadata().has_value());
  EXPECT_TRUE(connector->EnableDefaultContentType());
}

TEST(RestConnectorTest, PlainAccessorsReplaceTheirFields) {
  auto connector = MakeConnector();
  auto security = security::NewOauthSecurityContext("t");
  auto app = core::NewApplicationContext({{"k", "v"}});
  connector->SetSecurityContext(security);
  connector->SetApplicationContext(app);
  connector->SetConnectionMetadata({{"a", 1}, {"b", 2}});
  // Setting metadata replaces the whole map and does not merge: a and b from the call before are
  // gone, which is why the size below is 1 and not 3.
  connector->SetConnectionMetadata({{"rest-metadata", std::string("m")}});
  connector->SetEnableDefaultContentType(false);

  EXPECT_EQ(connector->SecurityContext(), security);
  EXPECT_EQ(connector->ApplicationContext(), app);
  ASSERT_TRUE(connector->ConnectionMetadata().has_value());
  EXPECT_EQ(connector->ConnectionMetadata()->size(), 1u);
  EXPECT_TRUE(connector->ConnectionMetadata()->contains("rest-metadata"));
  EXPECT_FALSE(connector->EnableDefaultContentType());
}

TEST(RestConnectorTest, ExecutionContextsShareOneApplicationContextWithFreshIds) {
  auto connector = MakeConnector();
  auto security = security::NewOauthSecurityContext("t");
  connector->SetSecurityContext(security);

  auto first = connector->NewExecutionContext();
  // Copied by value, because the next NewExecutionContext call overwrites opId in the same shared
  // context.
  const auto firstId = first->ApplicationContext()->GetProperty("opId");
  ASSERT_TRUE(firstId.has_value());
  EXPECT_EQ(connector->ApplicationContext(), first->ApplicationContext());
  EXPECT_EQ(first->SecurityContext(), security);

  auto second = connector->NewExecutionContext();
  EXPECT_EQ(second->ApplicationContext(), first->ApplicationContext());
  EXPECT_NE(second->ApplicationContext()->GetProperty("opId"), firstId);
}

TEST(RestConnectorTest, ExistingApplicationContextGetsAnIdAndKeepsItsProperties) {
  auto connector = MakeConnector();
  // The old opId is there to be overwritten, while accept-language must survive the same call.
  auto app = core::NewApplicationContext({{"opId", "old"}, {"accept-language", "de"}});
  connector->SetApplicationContext(app);
  auto context = connector->NewExecutionContext();
  EXPECT_EQ(context->ApplicationContext(), app);
  EXPECT_NE(app->GetProperty("opId"), "old");
  EXPECT_EQ(app->GetProperty("accept-language"), "de");
}

TEST(RestConnectorTest, ProviderIsTheConnectorAndConverterIsPermissiveRest) {
  auto connector = MakeConnector();
  // The upcast makes both sides the same pointer type, so the check is for the same object and not
  // merely an equal one.
  EXPECT_EQ(connector->GetApiProvider().get(), static_cast<core::APIProvider*>(connector.get()));
  auto converter = connector->TypeConverter();
  ASSERT_NE(converter, nullptr);
  EXPECT_TRUE(converter->Permissive());
  EXPECT_EQ(converter->Mode(), "REST");
  EXPECT_NE(connector->TypeConverter(), converter);  // a new one each time
}

}  // namespace
}  // namespace plix::protocol::client
