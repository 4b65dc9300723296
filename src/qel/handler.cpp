#include "qel/handler.hpp"

#include "qel/context_cancellation.hpp"
#include "qel/provider.hpp"

namespace qel {

tfplugin::CrudFunc withConnectorWrapper(Handler handler) {
  return [handler = std::move(handler)](tfplugin::Context& ctx, tfplugin::ResourceData& d,
                                        const std::any& meta) -> tfplugin::Result {
    ConnectorWrapper* wrapper = connectorWrapperOf(meta);
    if (wrapper == nullptr) return tfplugin::Fail(kNotConfigured);
    // The host's stop and a running wait's deadline end the calls this
    // handler makes.
    const ScopedContextCancellation cancellation(ctx);
    return handler(ctx, d, *wrapper);
  };
}

}  // namespace qel
