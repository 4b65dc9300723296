/*
 * Carries out the conversions by sending a visitor through the binding type: each method checks
 * the type for null, lets Accept drive the visitor and hands back either the collected errors or
 * the visitor's result. ConvertToNativeValue adds a step in front, asking NativeFormOf which
 * native type to create before filling it through ConvertToNative. The converter itself is not
 * changed by any conversion; its mode and permissive flag reach the value visitors through the
 * reference they are given.
 */
#include "runtime/bindings/type_converter.hpp"

#include "runtime/bindings/binding_type_to_data_definition_visitor.hpp"
#include "runtime/bindings/conversion_errors.hpp"
#include "runtime/bindings/data_value_to_native_visitor.hpp"
#include "runtime/bindings/date_time.hpp"
#include "runtime/bindings/native_to_data_value_visitor.hpp"
#include "runtime/bindings/url.hpp"
#include "runtime/data/data_values.hpp"

#include <variant>

namespace plix::bindings {

// The new converter is not permissive and has an empty mode, so it works in JSON-RPC mode until
// SetMode is called with "REST".
TypeConverterPtr NewTypeConverter() { return std::make_shared<TypeConverter>(); }

std::expected<data::DataValuePtr, l10n::ErrorList> TypeConverter::ConvertToPlix(NativeRef value,
                                                                                const BindingTypePtr& type) const {
  if (!type) return std::unexpected(l10n::ErrorList{conversion_errors::NilType()});
  NativeToDataValueVisitor visitor(*this, value);
  l10n::ErrorList errors = type->Accept(visitor);
  // The result is read only after a visit without errors.
  if (!errors.empty()) return std::unexpected(std::move(errors));
  return visitor.Result();
}

l10n::ErrorList TypeConverter::ConvertToNative(const data::DataValuePtr& value, const BindingTypePtr& type,
                                               NativeSlot target) const {
  if (!type) return {conversion_errors::NilType()};
  DataValueToNativeVisitor visitor(*this, value, target);
  return type->Accept(visitor);
}

std::expected<NativeBox, l10n::ErrorList> TypeConverter::ConvertToNativeValue(const data::DataValuePtr& value,
                                                                              const BindingTypePtr& type) const {
  if (!type) return std::unexpected(l10n::ErrorList{conversion_errors::NilType()});
  const NativeType* form = NativeFormOf(*type);
  // No form means there is nothing to create, for example when a reference does not resolve, so
  // the kind is reported as an invalid type.
  if (!form) return std::unexpected(l10n::ErrorList{conversion_errors::InvalidType(type->Kind())});
  NativeBox result = form->create();
  // The slot refers to the box's own storage, so the conversion fills the box in place. After a
  // failure the partly written box is dropped here and the caller sees the errors alone.
  l10n::ErrorList errors = ConvertToNative(value, type, result.Slot());
  if (!errors.empty()) return std::unexpected(std::move(errors));
  return result;
}

std::expected<data::DataDefinitionPtr, l10n::ErrorList> TypeConverter::ConvertToDataDefinition(
    const BindingTypePtr& type) const {
  if (!type) return std::unexpected(l10n::ErrorList{conversion_errors::NilType()});
  BindingTypeToDataDefinitionVisitor visitor;
  l10n::ErrorList errors = type->Accept(visitor);
  // References are resolved after the whole tree has been visited, since a recursive record can
  // refer to a definition that is still being built. The step is skipped after a failed visit,
  // because the assignment would replace the errors already found.
  if (errors.empty()) errors = visitor.Resolver().ResolveReferences();
  if (!errors.empty()) return std::unexpected(std::move(errors));
  return visitor.Result();
}

// Scalar kinds map to a fixed type, while containers, enumerations and records supply their own.
// References and optionals recurse, so a null found deeper down comes back up as null. An optional
// Integer, for instance, first yields the std::int64_t descriptor and then that descriptor's
// nullable form.
const NativeType* NativeFormOf(const BindingType& type) {
  switch (type.Kind()) {
    case BindingKind::Void: return &NativeTypeOf<std::monostate>();
    case BindingKind::Integer: return &NativeTypeOf<std::int64_t>();
    case BindingKind::Double: return &NativeTypeOf<double>();
    case BindingKind::Boolean: return &NativeTypeOf<bool>();
    case BindingKind::String:
    case BindingKind::Secret:
    case BindingKind::Id: return &NativeTypeOf<std::string>();
    case BindingKind::Blob: return &NativeTypeOf<data::Bytes>();
    case BindingKind::DateTime: return &NativeTypeOf<DateTime>();
    case BindingKind::Uri: return &NativeTypeOf<Url>();
    case BindingKind::Opaque: return &NativeTypeOf<data::DataValuePtr>();
    case BindingKind::AnyError: return &NativeTypeOf<std::shared_ptr<data::ErrorValue>>();
    case BindingKind::DynamicStruct: return &NativeTypeOf<std::shared_ptr<data::StructValue>>();
    case BindingKind::Enum: return type.As<EnumType>()->BindingStruct();
    case BindingKind::List: return type.As<ListType>()->BindingStruct();
    case BindingKind::Set: return type.As<SetType>()->BindingStruct();
    case BindingKind::Map: return type.As<MapType>()->BindingStruct();
    case BindingKind::Struct:
    // Both kinds are read through their common base FieldedType; the cast relies on the case
    // labels having established the kind.
    case BindingKind::Error: return static_cast<const FieldedType&>(type).BindingStruct();
    case BindingKind::Reference: {
      BindingTypePtr target = type.As<ReferenceType>()->Resolve();
      return target ? NativeFormOf(*target) : nullptr;
    }
    case BindingKind::Optional: {
      const NativeType* element = NativeFormOf(*type.As<OptionalType>()->ElementType());
      return element ? &element->nullable() : nullptr;
    }
  }
  // Reached only by a kind that matches no case. With no default label, a compiler that warns
  // about switches can point out a newly added kind.
  return nullptr;
}

}  // namespace plix::bindings
