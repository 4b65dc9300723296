// The start of the host's plugin protocol: the magic cookie that tells a
// plugin it was started by the host, the protocol version agreed on, and
// the one handshake line on standard output.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tfplugin::internal {

inline constexpr const char* kMagicCookieKey = "TF_PLUGIN_MAGIC_COOKIE";
inline constexpr const char* kMagicCookieValue = "d602bf8f470bc67ca7faa0386276bbdd4330efaf76d1a219cb4d6991ca9872b2";
inline constexpr int kCoreProtocolVersion = 1;  // of the plugin runtime itself
inline constexpr int kProtocolVersion = 5;      // of the provider protocol

// What a person who runs the binary by hand reads.
std::string NotRunByHostMessage();

bool HasMagicCookie(const char* value);

// Whether the host's PLUGIN_PROTOCOL_VERSIONS list (e.g. "5,6") accepts our
// version; no list accepts anything.
bool HostAcceptsVersion(std::optional<std::string_view> versions);

// "1|5|unix|/tmp/.../provider.sock|grpc|<certificate>" (certificate empty
// without TLS).
std::string HandshakeLine(std::string_view network, std::string_view address, std::string_view certificate);

}  // namespace tfplugin::internal
