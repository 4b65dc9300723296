// Performing a call over HTTP. Until the request serializer and the
// response decoder are wired in here, every call fails with an
// internal-server-error value and an error line in the log.

#include "runtime/log/logger.hpp"
#include "runtime/protocol/client/rest_connector.hpp"

namespace plix::protocol::client {

core::MethodResult RestConnector::Invoke(const std::string& serviceName, const std::string& methodName,
                                         const data::DataValuePtr&, const core::ExecutionContextPtr&) {
  log::RuntimeLogger().Errorf("REST invocation of %s.%s is not available", serviceName, methodName);
  return core::MethodResult::Failure(data::NewErrorValue("com.zandor.plix.std.errors.internal_server_error"));
}

}  // namespace plix::protocol::client
