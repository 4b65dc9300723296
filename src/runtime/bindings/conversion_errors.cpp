/*
 * Builds the errors a failed conversion returns, pairing a fixed message id with named text
 * arguments where the message has any. Arguments are turned into strings of their own, so an error
 * does not depend on the views it was built from. A failing conversion starts a list with one such
 * error, and Wrap adds one for the enclosing field, entry or key on the way out, so the list reads
 * from the innermost cause outwards.
 */
#include "runtime/bindings/conversion_errors.hpp"

#include "runtime/l10n/runtime_error.hpp"
#include "runtime/log/excerpt.hpp"

namespace plix::bindings::conversion_errors {

using l10n::NewRuntimeError;

l10n::Error UnexpectedValue(std::string_view expectedType, std::string_view actualType) {
  return NewRuntimeError("plix.bindings.typeconverter.unexpected.runtime.value",
                         {{"expectedType", std::string(expectedType)}, {"actualType", std::string(actualType)}});
}

l10n::Error InvalidType(BindingKind kind) {
  return NewRuntimeError("plix.bindings.typeconverter.invalid.type",
                         {{"bindingType", std::string(BindingKindName(kind))}});
}

l10n::Error NilType() { return l10n::NewRuntimeErrorNoParam("plix.bindings.typeconverter.nil.type"); }

l10n::Error ValueNil() { return l10n::NewRuntimeErrorNoParam("plix.bindings.typeconverter.value.nil"); }

l10n::Error FieldInvalid(std::string_view fieldName, std::string_view structName) {
  return NewRuntimeError("plix.bindings.typeconverter.struct.field.invalid",
                         {{"fieldName", std::string(fieldName)}, {"structName", std::string(structName)}});
}

l10n::Error FieldMissing(std::string_view fieldName, std::string_view structName) {
  return NewRuntimeError("plix.bindings.typeconverter.struct.field.missing",
                         {{"fieldName", std::string(fieldName)}, {"structName", std::string(structName)}});
}

// The index is printed as given; the list conversion counts from 0, so a bad third element is
// reported as "2".
l10n::Error ListEntryInvalid(std::size_t index) {
  return NewRuntimeError("plix.bindings.typeconverter.list.entry.invalid", {{"index", std::to_string(index)}});
}

l10n::Error SetInvalid() { return l10n::NewRuntimeErrorNoParam("plix.bindings.typeconverter.set.invalid"); }

l10n::Error DictKeyInvalid() { return l10n::NewRuntimeErrorNoParam("plix.bindings.typeconverter.dict.key.invalid"); }

// A key may come from a reply: of a long one the message keeps a piece.
l10n::Error DictValueInvalid(std::string_view key) {
  return NewRuntimeError("plix.bindings.typeconverter.dict.value.invalid", {{"key", log::PrintableExcerpt(key)}});
}

// Takes the list by value so that callers can move it in. The outer error goes last: a missing
// field inside list element 2 gives the field error first, then the entry error.
l10n::ErrorList Wrap(l10n::ErrorList inner, l10n::Error outer) {
  inner.push_back(std::move(outer));
  return inner;
}

}  // namespace plix::bindings::conversion_errors
