// The one adaptor between the SDK's handler signature and the provider's:
// every handler of this provider receives the shared ConnectorWrapper that
// the configure step made, already looked up.
//
//   r.read = withConnectorWrapper(resourceSddcRead);
//
// The host configures the provider before it calls any handler, so a meta
// value without a wrapper means a call outside that order (a test harness,
// a host fault); the adaptor fails that call instead of crashing the plugin.
#pragma once

#include <any>
#include <functional>

#include "qel/clientconnector.hpp"
#include "tfplugin/resource.hpp"

namespace qel {

using Handler =
    std::function<tfplugin::Result(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper)>;

// The failure of a handler called without a configured provider.
inline constexpr const char* kNotConfigured = "the qel provider is not configured";

tfplugin::CrudFunc withConnectorWrapper(Handler handler);

}  // namespace qel
