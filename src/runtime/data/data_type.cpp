/*
 * Maps a kind's numeric code to its message name by using the code as a table index.
 */
#include "runtime/data/data_type.hpp"

#include <array>

namespace plix::data {

std::string_view TypeName(DataType type) {
  static constexpr std::array<std::string_view, 16> kNames{
      "",       "VOID",          "INTEGER",           "DOUBLE",   "BOOLEAN",   "BLOB",
      "STRING", "ERROR",         "OPTIONAL",          "LIST",     "STRUCTURE", "OPAQUE",
      "SECRET", "STRUCTURE_REF", "DYNAMIC_STRUCTURE", "ANY_ERROR"};
  const int code = static_cast<int>(type);
  // Codes start at 1, so slot 0 is filler; 16 equals the table size and gives the empty text.
  if (code < 1 || code >= static_cast<int>(kNames.size())) return "";
  return kNames[code];
}

}  // namespace plix::data
