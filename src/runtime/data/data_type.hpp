#pragma once

// The kinds of data values and data definitions, with the names messages use.

#include <string_view>

namespace plix::data {

enum class DataType : int {
  Void = 1,
  Integer = 2,
  Double = 3,
  Boolean = 4,
  Blob = 5,
  String = 6,
  Error = 7,
  Optional = 8,
  List = 9,
  Structure = 10,
  Opaque = 11,
  Secret = 12,
  StructureRef = 13,
  DynamicStructure = 14,
  AnyError = 15,
};

// "VOID", "INTEGER", ... "ANY_ERROR"; the empty text for any other code.
std::string_view TypeName(DataType type);

// The name messages use for a missing (null) value.
inline constexpr std::string_view kNilTypeName = "nil";

}  // namespace plix::data
