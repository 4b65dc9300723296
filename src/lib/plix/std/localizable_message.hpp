#pragma once

// The localizable message records of standard errors. They are the
// runtime's own records; this layer names them and their binding types.

#include <string_view>

#include "runtime/bindings/localizable_message.hpp"

namespace plix::stderrors {

using LocalizableMessage = bindings::LocalizableMessage;
using NestedLocalizableMessage = bindings::NestedLocalizableMessage;
using LocalizationParam = bindings::LocalizationParam;
using LocalizationParamDateTimeFormat = bindings::LocalizationParamDateTimeFormat;

bindings::StructTypePtr LocalizableMessageBindingType();
bindings::StructTypePtr NestedLocalizableMessageBindingType();
bindings::StructTypePtr LocalizationParamBindingType();

// True for exactly the twelve format names (whole text, case-sensitive).
inline bool IsLocalizationParamDateTimeFormat(std::string_view text) {
  return LocalizationParamDateTimeFormat::Contains(text);
}

}  // namespace plix::stderrors
