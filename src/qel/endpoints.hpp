// Built-in base URLs of the qel service and of the console (dalo), used when
// the provider block leaves `qel_url` or `dalo_url` out. No path, no trailing
// slash: callers append their paths directly.
#pragma once

#include <cstdlib>
#include <string>

namespace qel::endpoints {

inline constexpr const char* kDefaultServiceUrl = "https://qel.zandor.com";
inline constexpr const char* kDefaultConsoleUrl = "https://console.zandor.com";

// Names another console for the places that always use the default one (the
// reverse-proxy connector of the public IP handlers, an empty `dalo_url`):
// local test set-ups point it at a simulator. Unset or empty: the built-in URL.
inline constexpr const char* kConsoleUrlOverrideEnv = "QEL_DEFAULT_CONSOLE_URL";

// The default console base URL, after the override above.
inline std::string DefaultConsoleUrl() {
  const char* override_url = std::getenv(kConsoleUrlOverrideEnv);
  return override_url != nullptr && *override_url != '\0' ? std::string(override_url) : kDefaultConsoleUrl;
}

}  // namespace qel::endpoints
