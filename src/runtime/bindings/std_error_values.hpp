#pragma once

// Standard error values built from runtime failures: the definition every
// standard error shares, the process-wide tables of the 25 standard errors
// and the builder of an error value from a list of runtime errors.

#include <array>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "runtime/data/struct_definition.hpp"
#include "runtime/data/struct_value.hpp"
#include "runtime/l10n/error.hpp"
#include "runtime/l10n/plain_error.hpp"

namespace plix::bindings {

struct StandardErrorName {
  std::string_view name;       // "com.zandor.plix.std.errors.not_found"
  std::string_view errorType;  // "NOT_FOUND"
};

inline constexpr std::string_view kStdErrorPrefix = "com.zandor.plix.std.errors.";

inline constexpr std::array<StandardErrorName, 25> kStandardErrors{{
    {"com.zandor.plix.std.errors.already_exists", "ALREADY_EXISTS"},
    {"com.zandor.plix.std.errors.already_in_desired_state", "ALREADY_IN_DESIRED_STATE"},
    {"com.zandor.plix.std.errors.canceled", "CANCELED"},
    {"com.zandor.plix.std.errors.concurrent_change", "CONCURRENT_CHANGE"},
    {"com.zandor.plix.std.errors.error", "ERROR"},
    {"com.zandor.plix.std.errors.feature_in_use", "FEATURE_IN_USE"},
    {"com.zandor.plix.std.errors.internal_server_error", "INTERNAL_SERVER_ERROR"},
    {"com.zandor.plix.std.errors.invalid_argument", "INVALID_ARGUMENT"},
    {"com.zandor.plix.std.errors.invalid_element_configuration", "INVALID_ELEMENT_CONFIGURATION"},
    {"com.zandor.plix.std.errors.invalid_element_type", "INVALID_ELEMENT_TYPE"},
    {"com.zandor.plix.std.errors.invalid_request", "INVALID_REQUEST"},
    {"com.zandor.plix.std.errors.not_allowed_in_current_state", "NOT_ALLOWED_IN_CURRENT_STATE"},
    {"com.zandor.plix.std.errors.not_found", "NOT_FOUND"},
    {"com.zandor.plix.std.errors.operation_not_found", "OPERATION_NOT_FOUND"},
    {"com.zandor.plix.std.errors.resource_busy", "RESOURCE_BUSY"},
    {"com.zandor.plix.std.errors.resource_in_use", "RESOURCE_IN_USE"},
    {"com.zandor.plix.std.errors.resource_inaccessible", "RESOURCE_INACCESSIBLE"},
    {"com.zandor.plix.std.errors.service_unavailable", "SERVICE_UNAVAILABLE"},
    {"com.zandor.plix.std.errors.timed_out", "TIMED_OUT"},
    {"com.zandor.plix.std.errors.unable_to_allocate_resource", "UNABLE_TO_ALLOCATE_RESOURCE"},
    {"com.zandor.plix.std.errors.unauthenticated", "UNAUTHENTICATED"},
    {"com.zandor.plix.std.errors.unauthorized", "UNAUTHORIZED"},
    {"com.zandor.plix.std.errors.unexpected_input", "UNEXPECTED_INPUT"},
    {"com.zandor.plix.std.errors.unsupported", "UNSUPPORTED"},
    {"com.zandor.plix.std.errors.unverified_peer", "UNVERIFIED_PEER"},
}};

// The structure definition of a localizable message, derived once from its
// binding type (an empty definition, logged, when the derivation fails).
std::shared_ptr<data::StructDefinition> LocalizableMessageDefinition();

// An error definition with the fields "messages", "data" and "error_type".
std::shared_ptr<data::ErrorDefinition> CreateStdErrorDefinition(const std::string& name);

// The two tables keyed by standard error name, built once on first use and
// read-only afterwards.
const std::map<std::string, std::shared_ptr<data::ErrorDefinition>, std::less<>>& StdErrorDefinitions();
const std::map<std::string, std::string, std::less<>>& StdErrorTypeNames();
// The table's definition of the name; null for a name outside the table.
std::shared_ptr<data::ErrorDefinition> StdErrorDefinition(std::string_view name);

// A localizable message structure for one runtime error.
std::shared_ptr<data::StructValue> ConvertMessageToStructValue(const l10n::Error& runtimeError);

// What may be handed to CreateErrorValueFromMessages: only runtime errors
// become messages; other errors are logged and skipped.
using ErrorMessage = std::variant<l10n::Error, l10n::PlainError>;

std::shared_ptr<data::ErrorValue> CreateErrorValueFromMessages(const data::ErrorDefinition& errorDefinition,
                                                               std::span<const ErrorMessage> messages);
std::shared_ptr<data::ErrorValue> CreateErrorValueFromMessages(const data::ErrorDefinition& errorDefinition,
                                                               const l10n::ErrorList& messages);

}  // namespace plix::bindings
