/*
 * Holds the decisions and texts of plugin start-up: whether a host launched the process, whether
 * it accepts this protocol version, which directory the socket goes in, and which line reports
 * success or failure. The functions work only on their arguments; they neither read the
 * environment nor print, so the caller fetches the variables and writes the returned lines.
 */
#include "tfplugin/internal/handshake.hpp"

#include <charconv>
#include <cstring>

namespace tfplugin::internal {

std::string NotRunByHostMessage() {
  return "This binary is a plugin. These are not meant to be executed directly.\n"
         "Please execute the program that consumes these plugins, which will\n"
         "load any plugins automatically\n";
}

// The null test must come first, since strcmp may not be given a null pointer and an unset
// variable reads as null from getenv.
bool HasMagicCookie(const char* value) { return value && std::strcmp(value, kMagicCookieValue) == 0; }

bool HostAcceptsVersion(std::optional<std::string_view> versions) {
  if (!versions || versions->empty()) return true;
  std::string_view rest = *versions;
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    std::string_view item = rest.substr(0, comma);
    int v = 0;
    auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), v);
    // The item must be a number to its last character, so "5.0" or " 5" does not count. A bad item
    // is skipped rather than ending the search: "x,5" still matches on its second pass.
    if (ec == std::errc() && end == item.data() + item.size() && v == kProtocolVersion) return true;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return false;
}

std::string HandshakeLine(std::string_view network, std::string_view address, std::string_view certificate) {
  std::string line = std::to_string(kCoreProtocolVersion) + "|" + std::to_string(kProtocolVersion) + "|";
  // The separator before the certificate is written even when that is empty, which keeps the
  // number of fields constant. Nothing is escaped, so a "|" inside an argument would shift the
  // fields after it.
  line.append(network).append("|").append(address).append("|grpc|").append(certificate);
  return line + "\n";
}

std::string StartFailureLine(std::string_view reason) {
  std::string line = "the plugin cannot start: ";
  // Breaks are replaced one for one, so "\r\n" becomes two spaces and the text stays on a single
  // line.
  for (const char c : reason) line += (c == '\n' || c == '\r') ? ' ' : c;
  return line + "\n";
}

std::expected<std::string, std::string> SocketBaseDir(std::optional<std::string_view> pluginSocketDir,
                                                      std::optional<std::string_view> tmpDir) {
  std::string_view name = "PLUGIN_UNIX_SOCKET_DIR";
  std::optional<std::string_view> dir = pluginSocketDir;
  // The name changes together with the directory, so that the errors below blame the variable the
  // value came from.
  if (!dir || dir->empty()) name = "TMPDIR", dir = tmpDir;
  if (!dir || dir->empty()) return std::string("/tmp");
  const std::string quoted = "\"" + std::string(*dir) + "\"";
  if (!dir->starts_with('/')) return std::unexpected(std::string(name) + " " + quoted + " is not an absolute path");
  // The suffix takes 28 bytes, leaving 107 - 28 = 79: a directory of 79 bytes just fits and one of
  // 80 is refused.
  if (dir->size() > kMaxSocketDirBytes) {
    return std::unexpected(std::string(name) + " " + quoted + " is " + std::to_string(dir->size()) +
                           " bytes long; the plugin's socket path in it would exceed the " +
                           std::to_string(kMaxSocketPath) + " bytes a Unix socket path holds: name a directory of " +
                           "at most " + std::to_string(kMaxSocketDirBytes) + " bytes" +
                           (name == "TMPDIR" ? " in TMPDIR or PLUGIN_UNIX_SOCKET_DIR" : ""));
  }
  return std::string(*dir);
}

}  // namespace tfplugin::internal
