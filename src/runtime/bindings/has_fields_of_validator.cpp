/*
 * Checks a structure by converting it to each referenced record in turn and collecting the errors
 * of those that fail; the converted values are dropped.
 */
#include "runtime/bindings/has_fields_of_validator.hpp"

#include "runtime/bindings/conversion_errors.hpp"
#include "runtime/bindings/type_converter.hpp"
#include "runtime/l10n/runtime_error.hpp"

namespace plix::bindings {

l10n::ErrorList HasFieldsOfValidator::Validate(const std::shared_ptr<data::StructValue>& value) const {
  // A null value passes here, as does a validator with no types.
  if (!value || hasFieldsOfTypes_.empty()) return {};
  const TypeConverter converter(true, mode_);
  l10n::ErrorList result;
  for (const BindingTypePtr& reference : hasFieldsOfTypes_) {
    // An entry may be a reference or the record type itself; one that gives no structure type adds
    // NilType, and the loop goes on.
    const auto* ref = reference ? reference->As<ReferenceType>() : nullptr;
    BindingTypePtr target = ref ? ref->Resolve() : reference;
    const auto* structType = target ? target->As<StructType>() : nullptr;
    if (!structType) {
      result.push_back(conversion_errors::NilType());
      continue;
    }
    auto converted = converter.ConvertToNativeValue(value, target);
    if (converted) continue;
    result.insert(result.end(), converted.error().begin(), converted.error().end());
    result.push_back(
        l10n::NewRuntimeError("plix.data.structure.dynamic.invalid", {{"structName", structType->Name()}}));
  }
  return result;
}

}  // namespace plix::bindings
