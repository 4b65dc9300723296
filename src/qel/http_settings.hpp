// The HTTP limits of every exchange with the service, the console and the
// reverse proxy: the runtime's defaults, each replaceable by an environment
// variable holding a number of seconds (fractions allowed, "0" for none
// where a limit may be switched off). docs/index.md lists them.
#pragma once

#include <expected>
#include <string>

#include "runtime/lib/rest/http_client.hpp"

namespace qel {

inline constexpr const char* kRequestTimeoutEnv = "QEL_HTTP_REQUEST_TIMEOUT";
inline constexpr const char* kConnectTimeoutEnv = "QEL_HTTP_CONNECT_TIMEOUT";
inline constexpr const char* kStallTimeoutEnv = "QEL_HTTP_STALL_TIMEOUT";

// The settings with the overrides of the environment, or the first
// variable whose value is not a valid number of seconds.
std::expected<plix::rest::HttpClientSettings, std::string> HttpSettingsFromEnvironment();

// A client on those settings; on an invalid override (which the configure
// step has already reported) the runtime's defaults.
plix::rest::HttpClient EnvironmentHttpClient();

}  // namespace qel
