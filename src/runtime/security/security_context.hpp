#pragma once

// Security contexts: the caller's credentials as a table of properties,
// keyed by the vocabulary below.

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace plix::security {

inline constexpr std::string_view kSchemeIdKey = "schemeId";
inline constexpr std::string_view kOauthSchemeId = "com.zandor.plix.std.security.oauth";
inline constexpr std::string_view kAccessTokenKey = "accessToken";
inline constexpr std::string_view kSessionIdSchemeId = "com.zandor.plix.std.security.session_id";
inline constexpr std::string_view kSessionIdKey = "sessionId";
inline constexpr std::string_view kUserPassSchemeId = "com.zandor.plix.std.security.user_pass";
inline constexpr std::string_view kUserNameKey = "userName";
inline constexpr std::string_view kPasswordKey = "password";

// Property values are of any type; the ones this system reads are strings.
using SecurityProperties = std::map<std::string, std::any, std::less<>>;

class SecurityContext {
 public:
  virtual ~SecurityContext() = default;
  virtual const SecurityProperties& GetAllProperties() const = 0;
  // The value, or an empty std::any when absent.
  virtual std::any Property(std::string_view key) const = 0;
  virtual void SetProperty(std::string_view key, std::any value) = 0;
};

using SecurityContextPtr = std::shared_ptr<SecurityContext>;

// The property as text, or nullopt when absent or not a string.
std::optional<std::string> StringProperty(const SecurityContext& context, std::string_view key);

// A context holding an OAuth access token.
class OauthSecurityContext final : public SecurityContext {
 public:
  explicit OauthSecurityContext(SecurityProperties properties) : properties_(std::move(properties)) {}

  const SecurityProperties& GetAllProperties() const override { return properties_; }
  std::any Property(std::string_view key) const override;
  void SetProperty(std::string_view key, std::any value) override;

  // The "accessToken" property ("" when it is not a string).
  std::string Token() const;
  // An object of the properties: strings, booleans and numbers as such,
  // values of other types as null.
  nlohmann::json ToJson() const;

 private:
  SecurityProperties properties_;
};

// "schemeId" = the OAuth scheme id, "accessToken" = the token.
std::shared_ptr<OauthSecurityContext> NewOauthSecurityContext(std::string accessToken);

}  // namespace plix::security
