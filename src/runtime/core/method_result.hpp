#pragma once

// The outcome of an invocation: an output value, or an error value.

#include <memory>

#include "runtime/data/data_value.hpp"
#include "runtime/data/struct_value.hpp"

namespace plix::core {

class MethodResult {
 public:
  MethodResult(data::DataValuePtr output, std::shared_ptr<data::ErrorValue> error)
      : output_(std::move(output)), error_(std::move(error)) {}

  static MethodResult Success(data::DataValuePtr output) { return MethodResult(std::move(output), nullptr); }
  static MethodResult Failure(std::shared_ptr<data::ErrorValue> error) {
    return MethodResult(nullptr, std::move(error));
  }

  // Null after a failure.
  const data::DataValuePtr& Output() const { return output_; }
  // Null after a success.
  const std::shared_ptr<data::ErrorValue>& Error() const { return error_; }
  bool IsSuccess() const { return error_ == nullptr; }

 private:
  data::DataValuePtr output_;
  std::shared_ptr<data::ErrorValue> error_;
};

}  // namespace plix::core
