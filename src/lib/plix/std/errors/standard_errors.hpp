#pragma once

// The typed standard error records that service operations declare, and
// their error binding types.

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "lib/plix/std/errors/standard_error.hpp"
#include "runtime/bindings/type_converter.hpp"

namespace plix::stderrors {

// The records without fields of their own.
template <IdentifierText Id>
struct PlainStandardError final : StandardErrorRecord<PlainStandardError<Id>> {
  static constexpr std::string_view kIdentifier{Id.text, sizeof(Id.text) - 1};
  static constexpr auto kRecord = StandardErrorTable<PlainStandardError>(kIdentifier);
};

using InternalServerError = PlainStandardError<"com.zandor.plix.std.errors.internal_server_error">;
using InvalidArgument = PlainStandardError<"com.zandor.plix.std.errors.invalid_argument">;
using InvalidRequest = PlainStandardError<"com.zandor.plix.std.errors.invalid_request">;
using NotFound = PlainStandardError<"com.zandor.plix.std.errors.not_found">;
using OperationNotFound = PlainStandardError<"com.zandor.plix.std.errors.operation_not_found">;
using ServiceUnavailable = PlainStandardError<"com.zandor.plix.std.errors.service_unavailable">;
using TimedOut = PlainStandardError<"com.zandor.plix.std.errors.timed_out">;
using Unauthorized = PlainStandardError<"com.zandor.plix.std.errors.unauthorized">;
using UnexpectedInput = PlainStandardError<"com.zandor.plix.std.errors.unexpected_input">;

struct Unauthenticated final : StandardErrorRecord<Unauthenticated> {
  static constexpr std::string_view kIdentifier = "com.zandor.plix.std.errors.unauthenticated";
  // Tied to the "WWW-Authenticate" response header, which nothing reads.
  std::optional<std::string> Challenge;
  static constexpr auto kRecord = StandardErrorTable<Unauthenticated>(
      kIdentifier, bindings::Field("challenge", "Challenge", &Unauthenticated::Challenge,
                                   bindings::type::Opt(bindings::type::String)));
};

bindings::ErrorTypePtr InternalServerErrorBindingType();
bindings::ErrorTypePtr InvalidArgumentBindingType();
bindings::ErrorTypePtr InvalidRequestBindingType();
bindings::ErrorTypePtr NotFoundBindingType();
bindings::ErrorTypePtr OperationNotFoundBindingType();
bindings::ErrorTypePtr ServiceUnavailableBindingType();
bindings::ErrorTypePtr TimedOutBindingType();
bindings::ErrorTypePtr UnauthenticatedBindingType();
bindings::ErrorTypePtr UnauthorizedBindingType();
bindings::ErrorTypePtr UnexpectedInputBindingType();

// Converts an error value with the binding type of one of the records
// above into that record. A missing binding type gives
// "plix.bindings.typeconverter.nil.type"; conversion failures come back as
// they are.
std::expected<std::shared_ptr<StandardError>, l10n::ErrorList> ConvertToStandardError(
    const bindings::TypeConverter& converter, const data::DataValuePtr& errorValue,
    const bindings::BindingTypePtr& bindingType);

}  // namespace plix::stderrors
