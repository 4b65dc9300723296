#include "qel/handler.hpp"

#include "qel/provider.hpp"

namespace qel {

tfplugin::CrudFunc withConnectorWrapper(Handler handler) {
  return [handler = std::move(handler)](tfplugin::Context& ctx, tfplugin::ResourceData& d,
                                        const std::any& meta) -> tfplugin::Result {
    ConnectorWrapper* wrapper = connectorWrapperOf(meta);
    if (wrapper == nullptr) return tfplugin::Fail(kNotConfigured);
    return handler(ctx, d, *wrapper);
  };
}

}  // namespace qel
