#pragma once

// Something that performs operation calls (the REST connector).

#include <string>

#include "runtime/core/execution_context.hpp"
#include "runtime/core/method_result.hpp"
#include "runtime/data/data_value.hpp"

namespace plix::core {

class APIProvider {
 public:
  virtual ~APIProvider() = default;
  // Calls the operation methodName of the interface serviceName with the
  // input value; the context may be null. Failures come back in the result.
  virtual MethodResult Invoke(const std::string& serviceName, const std::string& methodName,
                              const data::DataValuePtr& input, const ExecutionContextPtr& context) = 0;
};

}  // namespace plix::core
