/*
 * Turns the native arguments of one operation call into its input structure. GetStructValue walks
 * the fields of the structure type, converts each argument through the type converter, then
 * validates the finished value as a whole. NewOperationInputType prepares such a type from a
 * parameter list.
 */
#include "runtime/bindings/struct_value_builder.hpp"

#include "runtime/data/struct_definition.hpp"

namespace plix::bindings {

std::expected<std::shared_ptr<data::StructValue>, l10n::ErrorList> StructValueBuilder::GetStructValue() const {
  auto value = data::NewStructValue(structType_->Name());
  for (const auto& [wireName, fieldType] : structType_->Fields()) {
    // Fields() is keyed by wire name but arguments by native name, so CanonicalField translates
    // first: for the parameter {"org", "Org"}, "org" leads to the argument "Org".
    auto argument = fields_.find(structType_->CanonicalField(wireName));
    // A missing argument still goes to the converter, as an empty reference, so the decision about
    // absence is not made in this loop.
    const NativeRef native = argument == fields_.end() ? NativeRef() : argument->second.Ref();
    auto converted = typeConverter_->ConvertToPlix(native, fieldType);
    if (!converted) return std::unexpected(std::move(converted.error()));
    value->SetField(wireName, std::move(*converted));
  }
  if (l10n::ErrorList errors = structType_->Validate(value); !errors.empty()) return std::unexpected(std::move(errors));
  return value;
}

StructValueBuilder NewStructValueBuilder(StructTypePtr structType, TypeConverterPtr typeConverter) {
  return StructValueBuilder(std::move(structType), std::move(typeConverter));
}

StructTypePtr NewOperationInputType(const std::vector<InputField>& fields) {
  BindingFieldTable types;
  CanonicalFieldTable names;
  for (const InputField& field : fields) {
    types.emplace(field.wireName, field.type);
    names.emplace(field.wireName, field.nativeName);
  }
  return NewStructType(std::string(data::kOperationInputName), std::move(types),
                       &NativeTypeOf<std::shared_ptr<data::StructValue>>(), std::move(names));
}

}  // namespace plix::bindings
