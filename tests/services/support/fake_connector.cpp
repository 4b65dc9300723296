/*
 * Stands in for a REST connector by storing what a call was given and handing back a preset
 * result. Set the reply and the connection metadata before the call, then read the public fields
 * after it.
 */
#include "services/support/fake_connector.hpp"

#include "runtime/bindings/type_converter.hpp"
#include "runtime/core/execution_context.hpp"

namespace qel::services::testing {

plix::core::ExecutionContextPtr FakeConnector::NewExecutionContext() {
  return plix::core::NewExecutionContext(nullptr, nullptr);
}

std::shared_ptr<plix::bindings::TypeConverter> FakeConnector::TypeConverter() const {
  // What the REST connector hands out.
  return std::make_shared<plix::bindings::TypeConverter>(true, std::string(plix::bindings::kRestMode));
}

plix::core::MethodResult FakeConnector::Invoke(const std::string& service, const std::string& method,
                                               const plix::data::DataValuePtr& value,
                                               const plix::core::ExecutionContextPtr& ctx) {
  ++invocations;
  serviceName = service;
  methodName = method;
  input = value;
  context = ctx;
  // This is a copy, so metadata set after the call doesn't change what the test sees.
  metadataAtInvoke = metadata_;
  // The reply isn't used up: later calls get the same one until it is replaced.
  return reply_;
}

}  // namespace qel::services::testing
