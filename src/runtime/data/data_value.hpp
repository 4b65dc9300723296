#pragma once

// The data value interface. Values are held by shared reference: putting a
// value into a structure, error or list does not copy it, and one value may
// sit in several containers. A missing value is a null pointer.

#include <memory>
#include <string_view>

#include "runtime/data/data_type.hpp"

namespace plix::data {

class DataValue {
 public:
  virtual ~DataValue() = default;
  virtual DataType Type() const = 0;
};

using DataValuePtr = std::shared_ptr<DataValue>;

// The value's type name, or "nil" for a null value.
std::string_view TypeNameOf(const DataValuePtr& value);

// The value as the record T (IntegerValue, StructValue, ...), or null when
// it is null or of another kind.
template <class T>
std::shared_ptr<T> As(const DataValuePtr& value) {
  if (value && value->Type() == T::kType) return std::static_pointer_cast<T>(value);
  return nullptr;
}

}  // namespace plix::data
