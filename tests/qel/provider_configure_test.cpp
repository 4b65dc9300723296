#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "qel/provider.hpp"
#include "qel/url_checks.hpp"
#include "runtime/lib/rest/support/local_server.hpp"
#include "tfplugin/test_support.hpp"

namespace qel {
namespace {

// Restores API_TOKEN after each case, since configure writes it.
class ProviderConfigureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* v = std::getenv("API_TOKEN")) saved_ = v;
  }
  void TearDown() override {
    if (saved_) {
      ::setenv("API_TOKEN", saved_->c_str(), 1);
    } else {
      ::unsetenv("API_TOKEN");
    }
  }

  static std::string apiTokenEnv() {
    const char* v = std::getenv("API_TOKEN");
    return v ? v : "<unset>";
  }

  // The provider block as the SDK hands it to configure, defaults applied;
  // a null token is one the block leaves out. The endpoints are ones nobody
  // listens on, so that a real exchange fails at once.
  static std::unique_ptr<tfplugin::ResourceData> config(tfplugin::Value refreshToken,
                                                        const std::string& consoleUrl = "http://127.0.0.1:1") {
    return tfplugin::test::NewProviderConfig(Provider(), {{"refresh_token", std::move(refreshToken)},
                                                          {"org_id", "org-1"},
                                                          {"qel_url", "http://127.0.0.1:1"},
                                                          {"dalo_url", consoleUrl}});
  }

 private:
  std::optional<std::string> saved_;
};

TEST_F(ProviderConfigureTest, EmptyRefreshTokenFailsAndLeavesEnvironment) {
  // Set, but a token written as "" in the block wins over the environment.
  ::setenv("API_TOKEN", "from-before", 1);
  auto cfg = config("");
  tfplugin::Context ctx;

  const auto result = providerConfigure(ctx, *cfg);

  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message, "refresh token cannot be empty");
  EXPECT_EQ(apiTokenEnv(), "from-before");
}

TEST_F(ProviderConfigureTest, ConfiguredTokenOverwritesEnvironmentEvenWhenConnectingFails) {
  ::setenv("API_TOKEN", "from-before", 1);
  auto cfg = config("configured-token");
  tfplugin::Context ctx;

  const auto result = providerConfigure(ctx, *cfg);

  EXPECT_EQ(apiTokenEnv(), "configured-token");
  ASSERT_FALSE(result.has_value()) << "no service is reachable, configure cannot succeed";
  const std::string& message = result.error().message;
  EXPECT_TRUE(message.starts_with("Error creating connector : ")) << message;
  EXPECT_TRUE(message.ends_with(" ")) << message;
  EXPECT_GT(message.size(), std::string("Error creating connector :  ").size()) << "the cause is missing";
}

TEST_F(ProviderConfigureTest, TokenFromEnvironmentGetsPastTheEmptyCheck) {
  ::setenv("API_TOKEN", "environment-token", 1);
  auto cfg = config(tfplugin::Value());
  tfplugin::Context ctx;

  const auto result = providerConfigure(ctx, *cfg);

  ASSERT_FALSE(result.has_value());
  EXPECT_TRUE(result.error().message.starts_with("Error creating connector : ")) << result.error().message;
  EXPECT_EQ(apiTokenEnv(), "environment-token");
}

// A console that grants "access-1" for the refresh token "good" only.
plix::rest::testing::LocalServer console() {
  return plix::rest::testing::LocalServer([](const httplib::Request& req, httplib::Response& res) {
    if (req.body == "refresh_token=good") {
      res.set_content(R"({"access_token":"access-1"})", "application/json");
    } else {
      res.status = 400;
      res.set_content("unknown token", "text/plain");
    }
  });
}

TEST_F(ProviderConfigureTest, ExchangedTokenGivesTheSharedWrapper) {
  auto server = console();
  auto cfg = config("good", server.BaseUrl());
  tfplugin::Context ctx;

  const auto result = providerConfigure(ctx, *cfg);

  ASSERT_TRUE(result.has_value()) << result.error().message;
  ConnectorWrapper* wrapper = connectorWrapperOf(*result);
  ASSERT_NE(wrapper, nullptr);
  EXPECT_EQ(wrapper->RefreshToken(), "good");
  EXPECT_EQ(wrapper->OrgID(), "org-1");
  EXPECT_EQ(wrapper->QelURL(), "http://127.0.0.1:1");
  EXPECT_EQ(wrapper->DaloURL(), server.BaseUrl());
  EXPECT_EQ(plix::security::StringProperty(*wrapper->SecurityContext(), plix::security::kAccessTokenKey), "access-1");
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].path, "/dalo/gateway/am/api/auth/api-tokens/authorize");
}

TEST_F(ProviderConfigureTest, RefusedTokenNamesTheConsoleReply) {
  auto server = console();
  auto cfg = config("stale", server.BaseUrl());
  tfplugin::Context ctx;

  const auto result = providerConfigure(ctx, *cfg);

  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message,
            "Error creating connector : status code 400 trying to get dalo auth token. unknown token ");
  EXPECT_EQ(apiTokenEnv(), "stale");
}

// The endpoint URLs: refused when no http or https URL with a host and
// without user information; warned about when plain http goes to another
// machine.
TEST(UrlChecksTest, WhatIsRefusedAndWhatIsWarnedAbout) {
  struct Case {
    const char* url;
    const char* problem;  // start of the reason it is refused; null: accepted
    bool inClear;
  };
  const Case cases[] = {
      {"https://qel.example.com", nullptr, false},
      {"HTTPS://qel.example.com/base/", nullptr, false},
      {"http://qel.example.com:8080", nullptr, true},
      {"http://10.0.0.5", nullptr, true},
      {"http://127.0.0.1:8990", nullptr, false},
      {"http://localhost:8990/", nullptr, false},
      {"http://sim.localhost", nullptr, false},
      {"http://[::1]:8990", nullptr, false},
      {"http://[2001:db8::1]", nullptr, true},
      {"127.0.0.1:8990", "it has no scheme", false},
      {"ftp://files.example.com", "its scheme is \"ftp\"", false},
      {"https://", "it names no host", false},
      {"https://:443/x", "it names no host", false},
      {"https://me:secret@qel.example.com", "it holds user information", false},
      {"http://[::1", "its IPv6 address has no closing", false},
  };
  const auto validate = validateServiceUrl();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const auto problem = urlProblem(c.url);
    const auto messages = validate(tfplugin::Value(c.url), "qel_url");
    if (c.problem == nullptr) {
      EXPECT_FALSE(problem) << *problem;
      EXPECT_TRUE(messages.empty());
    } else {
      ASSERT_TRUE(problem);
      EXPECT_TRUE(problem->starts_with(c.problem)) << *problem;
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_TRUE(messages[0].starts_with("expected qel_url to be an http or https URL")) << messages[0];
    }
    EXPECT_EQ(sendsInClear(c.url), c.inClear);
    const auto warning = warnIfInClear("qel_url", c.url);
    ASSERT_EQ(warning.diagnostics().size(), c.inClear ? 1u : 0u);
    if (c.inClear) {
      EXPECT_EQ(warning.diagnostics()[0].severity, tfplugin::Diagnostic::Severity::Warning);
      EXPECT_EQ(warning.diagnostics()[0].attributePath, std::vector<std::string>{"qel_url"});
    }
  }
  // Empty means the built-in endpoint: not refused.
  EXPECT_TRUE(validate(tfplugin::Value(""), "qel_url").empty());
}

TEST(ConnectorWrapperOfTest, MetaWithoutWrapperGivesNull) {
  EXPECT_EQ(connectorWrapperOf(std::any()), nullptr);
  EXPECT_EQ(connectorWrapperOf(std::any(42)), nullptr);
}

}  // namespace
}  // namespace qel
