// Attribute validators with the messages users see at plan time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tfplugin/value.hpp"

namespace tfplugin {

// Checks one configured (known, non-null) value of the attribute `key`;
// returns the error messages, empty when the value is valid.
using ValidateFunc = std::function<std::vector<std::string>(const Value& value, const std::string& key)>;

namespace validation {

// "%s must not be empty"
ValidateFunc StringIsNotEmpty();
// "expected %s to be at least (%d), got %d"
ValidateFunc IntAtLeast(int64_t min);
// "expected %s to be one of %v, got %s"; exact case unless ignore_case.
ValidateFunc StringInSlice(std::vector<std::string> valid, bool ignoreCase);
// "expected length of %s to be in the range (%d - %d), got %s"
ValidateFunc StringLenBetween(int64_t min, int64_t max);
// Runs every validator and collects all their messages.
ValidateFunc All(std::vector<ValidateFunc> validators);

}  // namespace validation
}  // namespace tfplugin
