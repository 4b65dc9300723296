#pragma once

// The error type names of the standard errors ("NOT_FOUND", ...), as the
// enumeration of an error record's "error_type" field.

#include <array>
#include <string_view>

#include "runtime/bindings/enumeration.hpp"
#include "runtime/bindings/std_error_values.hpp"

namespace plix::stderrors {

namespace error_type_detail {

constexpr std::array<std::string_view, bindings::kStandardErrors.size()> ErrorTypeNames() {
  std::array<std::string_view, bindings::kStandardErrors.size()> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = bindings::kStandardErrors[i].errorType;
  return names;
}

}  // namespace error_type_detail

struct ErrorType : bindings::Enumeration<ErrorType> {
  using Enumeration::Enumeration;
  static constexpr std::string_view kName = "com.zandor.plix.std.errors.error.type";
  static constexpr auto kValues = error_type_detail::ErrorTypeNames();
};

// True for exactly the 25 error type names (whole text, case-sensitive).
inline bool IsErrorType(std::string_view text) { return ErrorType::Contains(text); }

}  // namespace plix::stderrors
