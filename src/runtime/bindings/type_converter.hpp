#pragma once

// The type converter: native values to data values (ConvertToPlix), data
// values to native values (ConvertToNative) and binding types to data
// definitions (ConvertToDataDefinition).
//
// Mode "REST" is the form every call of the REST connector uses; any other
// mode text, "JSONRPC" and the empty text included, selects JSON-RPC mode.
// The modes differ in the date-time texts, in how maps and sets look, in
// blobs received as text and in how strictly absent error and structure
// references are taken. The permissive flag widens what ConvertToNative
// accepts for optionals, secrets and blobs.

#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/bindings/binding_types.hpp"
#include "runtime/bindings/native_type.hpp"
#include "runtime/data/data_definition.hpp"
#include "runtime/data/data_value.hpp"
#include "runtime/l10n/error.hpp"

namespace plix::bindings {

inline constexpr std::string_view kRestMode = "REST";
inline constexpr std::string_view kJsonRpcMode = "JSONRPC";

class TypeConverter {
 public:
  TypeConverter() = default;
  TypeConverter(bool permissive, std::string mode) : permissive_(permissive), mode_(std::move(mode)) {}

  void SetPermissive(bool permissive) { permissive_ = permissive; }
  bool Permissive() const { return permissive_; }
  void SetMode(std::string mode) { mode_ = std::move(mode); }
  const std::string& Mode() const { return mode_; }
  bool IsRestMode() const { return mode_ == kRestMode; }

  // A data value for the native value, or the errors, innermost first.
  std::expected<data::DataValuePtr, l10n::ErrorList> ConvertToPlix(NativeRef value, const BindingTypePtr& type) const;
  template <class T>
  std::expected<data::DataValuePtr, l10n::ErrorList> ConvertToPlix(const T& value, const BindingTypePtr& type) const {
    return ConvertToPlix(NativeRef::To(value), type);
  }

  // Converts into a native value in place. The target is left in an
  // unspecified state when errors are returned.
  l10n::ErrorList ConvertToNative(const data::DataValuePtr& value, const BindingTypePtr& type, NativeSlot target) const;
  // The native value as T (for example a record, std::vector of records,
  // or std::optional of a scalar).
  template <class T>
  std::expected<T, l10n::ErrorList> ConvertToNative(const data::DataValuePtr& value, const BindingTypePtr& type) const {
    T result{};
    l10n::ErrorList errors = ConvertToNative(value, type, NativeSlot::To(result));
    if (!errors.empty()) return std::unexpected(std::move(errors));
    return result;
  }
  // The native value in the binding type's own native form (its
  // bindingStruct, or the fixed form of a scalar kind).
  std::expected<NativeBox, l10n::ErrorList> ConvertToNativeValue(const data::DataValuePtr& value,
                                                                 const BindingTypePtr& type) const;

  // The definition tree of the binding type; recursive records come back
  // as structure references resolved to their definitions.
  std::expected<data::DataDefinitionPtr, l10n::ErrorList> ConvertToDataDefinition(const BindingTypePtr& type) const;

 private:
  bool permissive_ = false;
  std::string mode_;
};

using TypeConverterPtr = std::shared_ptr<TypeConverter>;

TypeConverterPtr NewTypeConverter();

// The fixed native descriptor of a binding type: the bindingStruct of
// records, containers and enumerations, the native form of the scalar kinds,
// the nullable form of an optional's element. Null when the type has none.
const NativeType* NativeFormOf(const BindingType& type);

}  // namespace plix::bindings
