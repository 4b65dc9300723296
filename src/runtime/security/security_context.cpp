/*
 * Keeps credentials as a table of named values and reads them back by exact type. Token goes
 * through StringProperty and that through Property, so an absent key and a value of another type
 * look the same to the caller.
 */
#include "runtime/security/security_context.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>

namespace plix::security {

std::optional<std::string> StringProperty(const SecurityContext& context, std::string_view key) {
  const std::any value = context.Property(key);
  // The pointer form of any_cast gives null on a mismatch instead of throwing; a value stored as
  // const char* is a mismatch too.
  if (const auto* text = std::any_cast<std::string>(&value)) return *text;
  return std::nullopt;
}

std::any OauthSecurityContext::Property(std::string_view key) const {
  auto it = properties_.find(key);
  return it == properties_.end() ? std::any() : it->second;
}

void OauthSecurityContext::SetProperty(std::string_view key, std::any value) {
  properties_.insert_or_assign(std::string(key), std::move(value));
}

std::string OauthSecurityContext::Token() const { return StringProperty(*this, kAccessTokenKey).value_or(""); }

nlohmann::json OauthSecurityContext::ToJson() const {
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [key, value] : properties_) {
    // Each test matches one exact type without conversion, so a float or an unsigned ends as null.
    if (const auto* s = std::any_cast<std::string>(&value))
      object[key] = *s;
    else if (const auto* b = std::any_cast<bool>(&value))
      object[key] = *b;
    else if (const auto* i = std::any_cast<std::int64_t>(&value))
      object[key] = *i;
    else if (const auto* n = std::any_cast<int>(&value))
      object[key] = *n;
    else if (const auto* d = std::any_cast<double>(&value))
      object[key] = *d;
    else
      object[key] = nullptr;
  }
  return object;
}

std::shared_ptr<OauthSecurityContext> NewOauthSecurityContext(std::string accessToken) {
  // The scheme id is copied into a std::string because StringProperty would not match a
  // string_view held in the std::any.
  return std::make_shared<OauthSecurityContext>(SecurityProperties{
      {std::string(kSchemeIdKey), std::string(kOauthSchemeId)},
      {std::string(kAccessTokenKey), std::move(accessToken)},
  });
}

}  // namespace plix::security
