#pragma once

// Data value to native value, written in place into a native slot. One
// visitor serves one top-level conversion and recurses into itself, saving
// and restoring the current value, slot and shape around each field,
// element, key and value.
//
// The shape: a conversion made for an optional's element is nullable (an
// absent value leaves a null holder); the slot's own type says whether it
// is a holder, so a holder slot is emptied or filled in place. The mode
// decides date-time texts, blobs sent as text, maps and sets, and how
// strictly absent error and structure references are taken.

#include "runtime/bindings/binding_types.hpp"
#include "runtime/bindings/native_type.hpp"
#include "runtime/data/data_value.hpp"
#include "runtime/l10n/error.hpp"

namespace plix::bindings {

class TypeConverter;

class DataValueToNativeVisitor final : public BindingTypeVisitor {
 public:
  // The value must outlive the conversion: the visitor walks it in place.
  DataValueToNativeVisitor(const TypeConverter& converter, const data::DataValuePtr& value, NativeSlot target);

  l10n::ErrorList Visit(const BindingType& type) override;

 private:
  l10n::ErrorList Nested(const data::DataValuePtr& value, const BindingType& type, NativeSlot target, bool nullable);

  l10n::ErrorList VisitAbsent(const BindingType& type);
  l10n::ErrorList VisitLeaf(BindingKind kind);
  l10n::ErrorList VisitSecret();
  l10n::ErrorList VisitBlob();
  l10n::ErrorList VisitDateTime();
  l10n::ErrorList VisitUri();
  l10n::ErrorList VisitReference(BindingKind kind, const BindingType& type);
  l10n::ErrorList VisitOptional(const OptionalType& type);
  l10n::ErrorList VisitFielded(const FieldedType& type, const CanonicalFieldTable& names);
  l10n::ErrorList VisitList(const ListType& type);
  l10n::ErrorList VisitMap(const MapType& type);
  l10n::ErrorList VisitSet(const SetType& type);
  // Converts a key with its binding type into a new native key.
  l10n::ErrorList ConvertKey(const data::DataValuePtr& key, const BindingType& type, NativeBox& out);

  const TypeConverter& converter_;
  bool rest_;
  // The value being converted: a pointer into the tree handed in (or to an
  // entry the caller keeps alive), so that walking it costs no reference
  // counting.
  const data::DataValuePtr* value_;
  NativeSlot target_;
  bool nullable_ = false;
};

// The record name of a data value for messages ("StructValue"), "nil" for null.
std::string_view DataValueRecordName(const data::DataValuePtr& value);

}  // namespace plix::bindings
