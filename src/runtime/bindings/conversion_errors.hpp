#pragma once

// The runtime errors the converter raises, in one place so that every
// direction words them alike.

#include <string>
#include <string_view>

#include "runtime/bindings/binding_types.hpp"
#include "runtime/l10n/error.hpp"

namespace plix::bindings::conversion_errors {

// "plix.bindings.typeconverter.unexpected.runtime.value".
l10n::Error UnexpectedValue(std::string_view expectedType, std::string_view actualType);
// "plix.bindings.typeconverter.invalid.type" naming the binding kind.
l10n::Error InvalidType(BindingKind kind);
l10n::Error NilType();
l10n::Error ValueNil();
l10n::Error FieldInvalid(std::string_view fieldName, std::string_view structName);
l10n::Error FieldMissing(std::string_view fieldName, std::string_view structName);
l10n::Error ListEntryInvalid(std::size_t index);
l10n::Error SetInvalid();
l10n::Error DictKeyInvalid();
l10n::Error DictValueInvalid(std::string_view key);

// The inner errors followed by the error of the enclosing field or entry.
l10n::ErrorList Wrap(l10n::ErrorList inner, l10n::Error outer);

}  // namespace plix::bindings::conversion_errors
