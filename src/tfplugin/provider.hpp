// A provider: its configuration schema, its resources and data sources, and
// the configure function whose result every handler receives as `meta`.
#pragma once

#include <any>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tfplugin/resource.hpp"

namespace tfplugin {

using ConfigureFunc = std::function<std::expected<std::any, Error>(Context& ctx, ResourceData& config)>;

// Looks at the configuration before configure runs: its warnings go to the
// host with the configure's answer; an error stops the configure.
using ConfigureCheckFunc = std::function<Result(ResourceData& config)>;

struct Provider {
  SchemaMap schema;
  std::map<std::string, Resource> resources;
  std::map<std::string, Resource> dataSources;
  ConfigureFunc configure;
  ConfigureCheckFunc checkConfigure;
};

using ProviderFactory = std::function<Provider()>;

// Serves the provider to the host over its plugin protocol until the host
// ends the process; returns the process exit code.
int Serve(const ProviderFactory& factory);

struct ServeOptions {
  // Debug mode (`-debug`): serve without a host, without TLS, print the
  // TF_REATTACH_PROVIDERS value for a host, run until Ctrl-C or SIGTERM.
  bool debug = false;
  // The provider addresses a host may reattach under, such as
  // "registry.opentofu.org/zandor/qel".
  std::vector<std::string> addresses;
};
int Serve(const ProviderFactory& factory, const ServeOptions& options);

// Whether the command line asks for debug mode.
bool DebugFlagGiven(int argc, const char* const* argv);

}  // namespace tfplugin
