// The shared connector a handler's `meta` carries. The host configures the
// provider before it calls any handler, so a missing wrapper means a call
// outside that order (a test harness, a host fault); it fails the handler
// instead of crashing the plugin.
#pragma once

#include <any>
#include <expected>

#include "qel/clientconnector.hpp"
#include "qel/provider.hpp"
#include "tfplugin/diagnostics.hpp"

namespace qel {

inline std::expected<ConnectorWrapper*, tfplugin::Error> configuredWrapper(const std::any& meta) {
  ConnectorWrapper* wrapper = connectorWrapperOf(meta);
  if (wrapper == nullptr) return std::unexpected(tfplugin::Error{"the qel provider is not configured"});
  return wrapper;
}

}  // namespace qel
