#pragma once

// Reading type-erased native values: holders, data value references and
// the texts of map keys.

#include <optional>
#include <string>
#include <string_view>

#include "runtime/bindings/native_type.hpp"
#include "runtime/data/data_value.hpp"

namespace plix::bindings::native_values {

// The value with its holders taken off; absent when a holder is empty.
NativeRef Unwrap(NativeRef value);

// A data value reference of any record type (DataValuePtr, or a shared
// StructValue or ErrorValue); nullopt when the native value is none.
std::optional<data::DataValuePtr> DataValueOf(NativeRef value);

// True when the value counts as absent for an optional: nothing at all, an
// empty holder, a null data value reference or an empty container (plain
// containers stand for their own absence).
bool IsAbsent(NativeRef value);

// The type name for messages; "nil" when absent or a null reference.
std::string_view TypeNameOf(NativeRef value);

// The text of a map key: a string as it is, an integer in decimal, an
// enumeration's text, else the type's name.
std::string KeyText(NativeRef key);

}  // namespace plix::bindings::native_values
