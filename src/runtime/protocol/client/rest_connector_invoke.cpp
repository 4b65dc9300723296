// Performing a call over HTTP. Until the request serializer and the
// response decoder are wired in here, every call ends with the standard
// internal-server-error value carrying one "plix.protocol.client.request.error"
// message, so callers see a well-formed failure instead of a crash.

#include "runtime/bindings/std_error_values.hpp"
#include "runtime/l10n/runtime_error.hpp"
#include "runtime/protocol/client/rest_connector.hpp"

namespace plix::protocol::client {

core::MethodResult RestConnector::Invoke(const std::string& serviceName, const std::string& methodName,
                                         const data::DataValuePtr&, const core::ExecutionContextPtr&) {
  const l10n::ErrorList messages{l10n::NewRuntimeError(
      "plix.protocol.client.request.error",
      {{"errMsg", "REST invocation of " + serviceName + "." + methodName + " is not available"}})};
  const auto definition = bindings::StdErrorDefinition("com.zandor.plix.std.errors.internal_server_error");
  return core::MethodResult::Failure(bindings::CreateErrorValueFromMessages(*definition, messages));
}

}  // namespace plix::protocol::client
