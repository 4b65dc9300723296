/*
 * Recognises the debug flag on the command line and prints the shell line that lets a host attach
 * to the running process. AnnounceDebugMode chains the helpers: ReattachProviders builds the JSON,
 * DebugBanner quotes it for the shell, and the result goes to standard output.
 * TreatInterruptAsTermination stands apart and only changes how SIGINT is handled.
 */
#include "tfplugin/internal/debug_mode.hpp"

#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include <nlohmann/json.hpp>
#include <string>

#include "tfplugin/internal/handshake.hpp"
#include "tfplugin/provider.hpp"

namespace tfplugin {

bool DebugFlagGiven(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // The spellings Go's flag package accepts for a boolean flag.
    if (arg == "-debug" || arg == "--debug" || arg == "-debug=true" || arg == "--debug=true") return true;
  }
  return false;
}

namespace internal {

std::string ReattachProviders(const std::vector<std::string>& addresses, long pid, std::string_view socketPath) {
  nlohmann::json entry = {
      {"Protocol", "grpc"},
      {"ProtocolVersion", kProtocolVersion},
      {"Pid", pid},
      {"Test", true},
      {"Addr", {{"Network", "unix"}, {"String", std::string(socketPath)}}},
  };
  // Starting from an explicit object makes an empty address list print as {} rather than null. A
  // repeated address overwrites its own key, so it appears once.
  nlohmann::json value = nlohmann::json::object();
  for (const auto& address : addresses) value[address] = entry;
  return value.dump();
}

std::string DebugBanner(std::string_view reattachProviders) {
  // Single-quoted for the shell; a quote inside is closed, escaped, reopened.
  std::string quoted = "'";
  // For example, a'b comes out as 'a'\''b', which the shell reads back as a'b.
  for (char c : reattachProviders) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  return "The provider is running in debug mode. For a host to use it, run in the host's shell:\n"
         "\n"
         "    export TF_REATTACH_PROVIDERS=" +
         quoted +
         "\n"
         "\n"
         "Press Ctrl-C (or send SIGTERM) to stop it.\n";
}

void AnnounceDebugMode(const std::vector<std::string>& addresses, std::string_view socketPath) {
  const std::string banner = DebugBanner(ReattachProviders(addresses, getpid(), socketPath));
  std::fwrite(banner.data(), 1, banner.size(), stdout);
  // Standard output is usually block-buffered when it is not a terminal, so without the flush the
  // banner could sit unseen while the plugin serves.
  std::fflush(stdout);
}

void TreatInterruptAsTermination() {
  struct sigaction action{};
  action.sa_handler = [](int) { kill(getpid(), SIGTERM); };  // kill is async-signal-safe
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace internal
}  // namespace tfplugin
