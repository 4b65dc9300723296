#pragma once

// The data definition interface: the expected shape of a value. Definitions
// are immutable once built (a structure reference gets its target once) and
// are shared by reference.

#include <memory>
#include <string>

#include "runtime/data/data_type.hpp"
#include "runtime/data/data_value.hpp"
#include "runtime/l10n/error.hpp"

namespace plix::data {

class DataDefinition {
 public:
  virtual ~DataDefinition() = default;

  // Adds unset optionals for absent optional fields, at every depth.
  virtual void CompleteValue(const DataValuePtr& value) const = 0;
  virtual std::string String() const = 0;
  virtual DataType Type() const = 0;
  // True when Validate finds nothing.
  virtual bool ValidInstanceOf(const DataValuePtr& value) const { return Validate(value).empty(); }
  // The errors of the value against this definition, innermost first;
  // empty when it fits.
  virtual l10n::ErrorList Validate(const DataValuePtr& value) const = 0;
};

using DataDefinitionPtr = std::shared_ptr<DataDefinition>;

// The definition as the record T, or null when it is null or of another kind.
template <class T>
std::shared_ptr<T> AsDefinition(const DataDefinitionPtr& definition) {
  if (definition && definition->Type() == T::kType) return std::static_pointer_cast<T>(definition);
  return nullptr;
}

// The check every Validate starts with: the value's type name (or "nil")
// must be the expected type's name, else one "plix.data.validate.mismatch"
// with actualType and expectedType.
l10n::ErrorList CheckKind(DataType expected, const DataValuePtr& value);

}  // namespace plix::data
