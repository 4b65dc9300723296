// Built-in base URLs of the qel service and of the console (dalo), used when
// the provider block leaves `qel_url` or `dalo_url` out. No path, no trailing
// slash: callers append their paths directly. Every exchange goes to the
// console that the provider block names, or to this one; nothing in the
// environment chooses where a refresh token is sent.
#pragma once

namespace qel::endpoints {

inline constexpr const char* kDefaultServiceUrl = "https://qel.zandor.com";
inline constexpr const char* kDefaultConsoleUrl = "https://console.zandor.com";

}  // namespace qel::endpoints
