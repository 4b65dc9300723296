// The HTTP limits and trust of every exchange with the service, the console
// and the reverse proxy: the runtime's defaults, each limit replaceable by
// an environment variable holding a number of seconds (fractions allowed,
// "0" for none where a limit may be switched off) or of bytes, and the
// certificate authorities of SSL_CERT_FILE and SSL_CERT_DIR trusted as well
// as the system's. docs/index.md lists them.
#pragma once

#include <expected>
#include <string>

#include "runtime/lib/rest/http_client.hpp"

namespace qel {

inline constexpr const char* kRequestTimeoutEnv = "QEL_HTTP_REQUEST_TIMEOUT";
inline constexpr const char* kConnectTimeoutEnv = "QEL_HTTP_CONNECT_TIMEOUT";
inline constexpr const char* kStallTimeoutEnv = "QEL_HTTP_STALL_TIMEOUT";
inline constexpr const char* kMaxReplyBytesEnv = "QEL_HTTP_MAX_REPLY_BYTES";
// Tries of a GET (or another idempotent request) that meets a transient
// failure, the first included: 1 switches retries off.
inline constexpr const char* kRetryAttemptsEnv = "QEL_HTTP_RETRY_ATTEMPTS";
// Certificate authorities trusted besides the system's store, under the
// names OpenSSL itself reads: a PEM file, and hashed directories
// separated by ":".
inline constexpr const char* kCertFileEnv = "SSL_CERT_FILE";
inline constexpr const char* kCertDirEnv = "SSL_CERT_DIR";

// The settings with the overrides of the environment, or the first
// variable whose value is not a valid number. The configure step reads them
// once and hands them to every connector it makes (ConnectorWrapper).
std::expected<plix::rest::HttpClientSettings, std::string> HttpSettingsFromEnvironment();

}  // namespace qel
