#pragma once

// The request headers that carry a security context's credentials.

#include <expected>
#include <map>
#include <string>

#include "runtime/l10n/plain_error.hpp"
#include "runtime/security/security_context.hpp"

namespace plix::rest {

inline constexpr const char* kAuthorizationHeader = "Authorization";
inline constexpr const char* kSessionIdHeader = "zandor-api-session-id";
inline constexpr const char* kAccessTokenHeader = "dalo-auth-token";

using HeaderMap = std::map<std::string, std::string>;

// By the context's "schemeId": user and password give "Authorization:
// Basic <base64 of user:password>", a session id gives
// "zandor-api-session-id", an OAuth token gives "dalo-auth-token". No
// context gives no header. An unknown scheme, an absent credential property
// or one that is not text is an error. Credential values are never logged.
std::expected<HeaderMap, l10n::PlainError> AuthenticationHeaders(const security::SecurityContext* context);

// A name for the type of a property value, for messages ("string", "int64",
// "bool", "double", "nil", ...).
std::string PropertyTypeName(const std::any& value);

}  // namespace plix::rest
