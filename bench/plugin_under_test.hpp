// Starting and ending a plugin the way the host does, for the benchmarks
// that drive whole plugin processes.
#pragma once

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "support/plugin_process.hpp"
#include "tfplugin/proto/plugin.grpc.pb.h"

namespace bench {

// Starts the plugin with the host's cookie and certificate, offering
// protocols 5 and 6; null (and says why) when it does not start.
inline std::unique_ptr<tfplugin::testing::PluginProcess> StartPlugin(const std::string& binary) {
  tfplugin::testing::PluginProcess::Options options;
  options.env["PLUGIN_PROTOCOL_VERSIONS"] = "5,6";
  auto plugin = tfplugin::testing::PluginProcess::Start(binary, options);
  if (!plugin) {
    std::fprintf(stderr, "cannot start %s: %s\n", binary.c_str(), plugin.error().c_str());
    return nullptr;
  }
  return std::move(*plugin);
}

// Ends the plugin through its controller, as the host does, and waits for it.
inline void ShutDown(tfplugin::testing::PluginProcess& plugin, const std::shared_ptr<grpc::Channel>& channel) {
  auto controller = plugin::GRPCController::NewStub(channel);
  grpc::ClientContext ctx;
  plugin::Empty empty;
  (void)controller->Shutdown(&ctx, {}, &empty);
  plugin.WaitForExit(std::chrono::seconds(10));
}

}  // namespace bench
