/*
 * Turns the credentials of a security context into the single HTTP header that its scheme calls
 * for. AuthenticationHeaders reads the scheme id, then TextProperty fetches each credential the
 * scheme needs, and the first one that cannot be had as text ends the call with its error.
 * Messages about a credential give its key and type, not its value.
 */
#include "runtime/data/serializers/rest/authentication_headers.hpp"

#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "runtime/bindings/base64.hpp"
#include "runtime/log/logger.hpp"

namespace plix::rest {
namespace {

// Nothing can be stored in two ways, as an empty std::any or as one that holds nullptr, and both
// count as nil.
bool IsNil(const std::any& value) { return !value.has_value() || value.type() == typeid(std::nullptr_t); }

// A credential property as text. A property that is present without a
// value counts as the empty text.
std::expected<std::string, l10n::PlainError> TextProperty(const security::SecurityContext& context,
                                                          std::string_view key) {
  const auto& properties = context.GetAllProperties();
  const auto it = properties.find(key);
  if (it == properties.end()) {
    l10n::PlainError error(std::string(key) + " is not present in the security context");
    log::RuntimeLogger().Error(error.Text());
    return std::unexpected(error);
  }
  // Has to precede the cast: a nil value is not a std::string either and would otherwise be
  // reported as a wrong type.
  if (IsNil(it->second)) {
    log::RuntimeLogger().Debug(std::string(key) + " value is nil, use \"\" instead");
    return std::string();
  }
  // The pointer form of any_cast gives null on a mismatch instead of throwing. The match is exact,
  // so a property stored as const char* is refused.
  if (const auto* text = std::any_cast<std::string>(&it->second)) return *text;
  l10n::PlainError error(
      log::Format("Invalid type for %s, expected type string, actual type %s", key, PropertyTypeName(it->second)));
  log::RuntimeLogger().Error(error.Text());
  return std::unexpected(error);
}

}  // namespace

std::string PropertyTypeName(const std::any& value) {
  if (IsNil(value)) return "nil";
  const std::type_info& type = value.type();
  // Common types are named by hand because their demangled names read poorly in a message:
  // std::string, for one, expands to a long template name.
  if (type == typeid(std::string)) return "string";
  if (type == typeid(bool)) return "bool";
  if (type == typeid(std::int64_t)) return "int64";
  if (type == typeid(int)) return "int";
  if (type == typeid(double)) return "double";
  int status = 0;
  // The demangler allocates its result with malloc, so it is released with free. If demangling
  // fails, the raw type name is used instead.
  std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   &std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

std::expected<HeaderMap, l10n::PlainError> AuthenticationHeaders(const security::SecurityContext* context) {
  if (context == nullptr) {
    log::RuntimeLogger().Info("securityContext is nil");
    return HeaderMap{};
  }
  // Kept in a local for the whole function because schemeId points into it.
  const std::any scheme = context->Property(security::kSchemeIdKey);
  // Null when the scheme is missing or not a std::string. Each comparison below tests for that, so
  // such a context falls through to the error at the end.
  const auto* schemeId = std::any_cast<std::string>(&scheme);

  if (schemeId != nullptr && *schemeId == security::kUserPassSchemeId) {
    auto user = TextProperty(*context, security::kUserNameKey);
    if (!user) return std::unexpected(user.error());
    auto password = TextProperty(*context, security::kPasswordKey);
    if (!password) return std::unexpected(password.error());
    // The colon is written even when a part is empty: user "ann" with a nil password gives "ann:",
    // encoded as YW5uOg==.
    const std::string pair = *user + ":" + *password;
    return HeaderMap{{kAuthorizationHeader, "Basic " + bindings::Base64Encode(data::Bytes(pair.begin(), pair.end()))}};
  }
  if (schemeId != nullptr && *schemeId == security::kSessionIdSchemeId) {
    auto session = TextProperty(*context, security::kSessionIdKey);
    if (!session) return std::unexpected(session.error());
    return HeaderMap{{kSessionIdHeader, *session}};
  }
  if (schemeId != nullptr && *schemeId == security::kOauthSchemeId) {
    auto token = TextProperty(*context, security::kAccessTokenKey);
    if (!token) return std::unexpected(token.error());
    return HeaderMap{{kAccessTokenHeader, *token}};
  }
  // Shows the id itself if it is text, "<nil>" if there is none, and otherwise the type name, such
  // as "int" for a scheme stored as the int 7.
  const std::string actual = schemeId != nullptr ? *schemeId : IsNil(scheme) ? "<nil>" : PropertyTypeName(scheme);
  return std::unexpected(l10n::PlainError(
      log::Format("Invalid authentication scheme ID, expected one of [%s, %s, %s], actual value %s",
                  security::kUserPassSchemeId, security::kSessionIdSchemeId, security::kOauthSchemeId, actual)));
}

}  // namespace plix::rest
