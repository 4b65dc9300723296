// Shaping values to a block: the zero values handlers read, unknowns
// turned into nulls for storage, and values a handler writes converted to
// the attribute's type.
#pragma once

#include <expected>
#include <string>

#include "tfplugin/internal/block.hpp"
#include "tfplugin/value.hpp"

namespace tfplugin::internal {

// The value with null and unknown parts replaced by the type's zero value
// ("", 0, false, empty list or map); objects get every attribute.
Value ZeroFilled(const Attribute& attr, const Value& value);
Value ZeroObject(const Block& block, const Value& object);

// The value with every unknown part made null.
Value UnknownsAsNull(const Value& value);

// True when the value is the zero value of its attribute or null.
bool IsZeroOrNull(const Attribute& attr, const Value& value);

// A value written by a handler, converted to the attribute's type.
std::expected<Value, std::string> Conform(const Attribute& attr, const Value& value);

}  // namespace tfplugin::internal
