// Debug mode: the plugin started by a person (`-debug`), for instance under
// a debugger, serves without a host and tells the person how to point a
// host at it. The host then reattaches to the running process
// (TF_REATTACH_PROVIDERS) instead of starting one of its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tfplugin::internal {

// The TF_REATTACH_PROVIDERS value for a plugin on a Unix socket: one entry
// per provider address, all on the same socket. "Test": true tells the host
// that the process is not its own, so it never kills it.
std::string ReattachProviders(const std::vector<std::string>& addresses, long pid, std::string_view socketPath);

// What the person reads on standard output: the line to paste into the
// host's shell, and how to stop the plugin.
std::string DebugBanner(std::string_view reattachProviders);

// Prints the banner for the plugin serving on `socket_path`.
void AnnounceDebugMode(const std::vector<std::string>& addresses, std::string_view socketPath);

// Ctrl-C ends a plugin in debug mode as SIGTERM does: the handler sends
// the process SIGTERM, which the plugin's termination path takes.
void TreatInterruptAsTermination();

}  // namespace tfplugin::internal
