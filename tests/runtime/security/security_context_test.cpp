/*
 * The tests show an OAuth context as a bag of std::any properties, in which the scheme and token
 * are ordinary entries read through typed accessors and written out as JSON.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "runtime/security/security_context.hpp"

namespace plix::security {
namespace {

TEST(OauthSecurityContextTest, HoldsSchemeAndToken) {
  auto context = NewOauthSecurityContext("tok-123");
  EXPECT_EQ(StringProperty(*context, "schemeId"), "com.zandor.plix.std.security.oauth");
  EXPECT_EQ(context->Token(), "tok-123");
  EXPECT_EQ(context->GetAllProperties().size(), 2u);
}

TEST(OauthSecurityContextTest, PropertiesOfAnyTypeAndAbsentOnes) {
  auto context = NewOauthSecurityContext("t");
  EXPECT_FALSE(context->Property("missing").has_value());
  EXPECT_EQ(StringProperty(*context, "missing"), std::nullopt);

  context->SetProperty("count", 3);
  EXPECT_EQ(std::any_cast<int>(context->Property("count")), 3);
  EXPECT_EQ(StringProperty(*context, "count"), std::nullopt);  // not a string

  // The token is itself a property, so a value that is not a string leaves Token() with an empty
  // string and no exception.
  context->SetProperty("accessToken", 42);
  EXPECT_EQ(context->Token(), "");
}

TEST(OauthSecurityContextTest, JsonFormIsAnObjectOfProperties) {
  auto context = NewOauthSecurityContext("t");
  context->SetProperty("flag", true);
  // nlohmann::json keeps object keys sorted by default, so flag comes before schemeId although it
  // was set last.
  EXPECT_EQ(context->ToJson().dump(),
            R"({"accessToken":"t","flag":true,"schemeId":"com.zandor.plix.std.security.oauth"})");
}

}  // namespace
}  // namespace plix::security
