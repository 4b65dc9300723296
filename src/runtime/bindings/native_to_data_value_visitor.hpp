#pragma once

// Native value to data value. One visitor serves one top-level conversion
// and recurses into itself, saving and restoring the current native value
// around each field, element, key and value. The mode decides the
// date-time text, the form of maps and the expected type named for a
// dynamic structure; everything else is the same in both modes.

#include "runtime/bindings/binding_types.hpp"
#include "runtime/bindings/native_type.hpp"
#include "runtime/data/data_value.hpp"
#include "runtime/l10n/error.hpp"

namespace plix::bindings {

class TypeConverter;

class NativeToDataValueVisitor final : public BindingTypeVisitor {
 public:
  NativeToDataValueVisitor(const TypeConverter& converter, NativeRef value);

  // Converts the current native value with the type into Result().
  l10n::ErrorList Visit(const BindingType& type) override;
  const data::DataValuePtr& Result() const { return result_; }

 private:
  l10n::ErrorList Nested(NativeRef value, const BindingType& type, data::DataValuePtr& out);

  l10n::ErrorList VisitLeaf(BindingKind kind, NativeRef value);
  l10n::ErrorList VisitOptional(const OptionalType& type);
  l10n::ErrorList VisitList(const BindingType& type, const BindingTypePtr& element);
  l10n::ErrorList VisitMap(const MapType& type);
  l10n::ErrorList VisitFielded(const FieldedType& type, const CanonicalFieldTable& names);
  l10n::ErrorList VisitDynamicStruct(const DynamicStructType& type);

  const TypeConverter& converter_;
  bool rest_;
  NativeRef value_;
  data::DataValuePtr result_;
};

}  // namespace plix::bindings
