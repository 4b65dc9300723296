#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "qel/provider.hpp"
#include "support/fake_resource_data.hpp"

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

  // A console nobody listens on, so that a real exchange fails at once.
  static testing::FakeResourceData config(std::string refresh_token) {
    return testing::FakeResourceData({{"refresh_token", std::move(refresh_token)},
                                      {"org_id", "org-1"},
                                      {"qel_url", "http://127.0.0.1:1"},
                                      {"dalo_url", "http://127.0.0.1:1"}});
  }

 private:
  std::optional<std::string> saved_;
};

TEST_F(ProviderConfigureTest, EmptyRefreshTokenFailsAndLeavesEnvironment) {
  ::setenv("API_TOKEN", "from-before", 1);
  auto cfg = config("");
  tfplugin::Context ctx;

  const auto result = providerConfigure(ctx, cfg);

  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message, "refresh token cannot be empty");
  EXPECT_EQ(apiTokenEnv(), "from-before");
}

TEST_F(ProviderConfigureTest, ConfiguredTokenOverwritesEnvironmentEvenWhenConnectingFails) {
  ::setenv("API_TOKEN", "from-before", 1);
  auto cfg = config("configured-token");
  tfplugin::Context ctx;

  const auto result = providerConfigure(ctx, cfg);

  EXPECT_EQ(apiTokenEnv(), "configured-token");
  ASSERT_FALSE(result.has_value()) << "no service is reachable, configure cannot succeed";
  const std::string& message = result.error().message;
  EXPECT_TRUE(message.starts_with("Error creating connector : ")) << message;
  EXPECT_TRUE(message.ends_with(" ")) << message;
  EXPECT_GT(message.size(), std::string("Error creating connector :  ").size()) << "the cause is missing";
}

}  // namespace
}  // namespace qel
