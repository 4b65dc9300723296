// The connector operations that prepare a call: the provider, the
// execution context and the type converter.

#include "runtime/bindings/type_converter.hpp"
#include "runtime/common/operation_id.hpp"
#include "runtime/protocol/client/rest_connector.hpp"

namespace plix::protocol::client {

std::shared_ptr<core::APIProvider> RestConnector::GetApiProvider() { return shared_from_this(); }

core::ExecutionContextPtr RestConnector::NewExecutionContext() {
  // One application context per connector, reused; each call gets its own
  // operation id in it.
  if (appContext_) {
    appContext_->SetProperty(core::kOpIdKey, common::NewOpId());
  } else {
    appContext_ = common::NewDefaultApplicationContext();
  }
  return core::NewExecutionContext(appContext_, securityContext_);
}

std::shared_ptr<bindings::TypeConverter> RestConnector::TypeConverter() const {
  return std::make_shared<bindings::TypeConverter>(true, std::string(bindings::kRestMode));
}

}  // namespace plix::protocol::client
