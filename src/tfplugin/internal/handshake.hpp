// The start of the host's plugin protocol: the magic cookie that tells a
// plugin it was started by the host, the protocol version agreed on, and
// the one handshake line on standard output.
#pragma once

#include <cstddef>
#include <expected>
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

// A plugin that cannot start says why on standard output, in the handshake
// line's place: the host shows the first line it reads there after
// "Unrecognized remote plugin message: ", which is all a user sees of a
// failed start without the host's log. One line, whatever `reason` holds.
std::string StartFailureLine(std::string_view reason);

// The socket goes to "<dir>/plugin-XXXXXX/provider.sock"; a Unix socket's
// path holds at most 107 bytes, so the directory holds at most this many.
inline constexpr const char* kSocketNameInDir = "/plugin-XXXXXX/provider.sock";
inline constexpr std::size_t kMaxSocketPath = 107;
inline constexpr std::size_t kMaxSocketDirBytes = kMaxSocketPath - std::char_traits<char>::length(kSocketNameInDir);

// The directory the socket's private directory is made in: the host's
// PLUGIN_UNIX_SOCKET_DIR when set, else TMPDIR, else "/tmp" (unset and
// empty values alike). A directory that is relative or too long for a
// socket path is refused with the reason, naming the variable.
std::expected<std::string, std::string> SocketBaseDir(std::optional<std::string_view> pluginSocketDir,
                                                      std::optional<std::string_view> tmpDir);

}  // namespace tfplugin::internal
