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

struct InternalServerError final : StandardErrorRecord<InternalServerError> {
  static constexpr std::string_view kIdentifier = "com.zandor.plix.std.errors.internal_server_error";
  static constexpr auto kRecord = StandardErrorTable<InternalServerError>(kIdentifier);
};

struct InvalidArgument final : StandardErrorRecord<InvalidArgument> {
  static constexpr std::string_view kIdentifier = "com.zandor.plix.std.errors.invalid_argument";
  static constexpr auto kRecord = StandardErrorTable<InvalidArgument>(kIdentifier);
};

struct InvalidRequest final : StandardErrorRecord<InvalidRequest> {
  static constexpr std::string_view kIdentifier = "com.zandor.plix.std.errors.invalid_request";
  static constexpr auto kRecord = StandardErrorTable<InvalidRequest>(kIdentifier);
};

struct NotFound final : StandardErrorRecord<NotFound> {
  static constexpr std::string_view kIdentifier = "com.zandor.plix.std.errors.not_found";
  static constexpr auto kRecord = StandardErrorTable<NotFound>(kIdentifier);
};

struct OperationNotFound final : StandardErrorRecord<OperationNotFound> {
  static constexpr std::string_view kIdentifier = "com.zandor.plix.std.errors.operation_not_found";
  static constexpr auto kRecord = StandardErrorTable<OperationNotFound>(kIdentifier);
};

struct ServiceUnavailable final : StandardErrorRecord<ServiceUnavailable> {
  static constexpr std::string_view kIdentifier = "com.zandor.plix.std.errors.service_unavailable";
  static constexpr auto kRecord = StandardErrorTable<ServiceUnavailable>(kIdentifier);
};

struct TimedOut final : StandardErrorRecord<TimedOut> {
  static constexpr std::string_view kIdentifier = "com.zandor.plix.std.errors.timed_out";
  static constexpr auto kRecord = StandardErrorTable<TimedOut>(kIdentifier);
};

struct Unauthenticated final : StandardErrorRecord<Unauthenticated> {
  static constexpr std::string_view kIdentifier = "com.zandor.plix.std.errors.unauthenticated";
  // Tied to the "WWW-Authenticate" response header, which nothing reads.
  std::optional<std::string> Challenge;
  static constexpr auto kRecord = StandardErrorTable<Unauthenticated>(
      kIdentifier,
      bindings::Field("challenge", "Challenge", &Unauthenticated::Challenge, bindings::type::Opt(bindings::type::String)));
};

struct Unauthorized final : StandardErrorRecord<Unauthorized> {
  static constexpr std::string_view kIdentifier = "com.zandor.plix.std.errors.unauthorized";
  static constexpr auto kRecord = StandardErrorTable<Unauthorized>(kIdentifier);
};

struct UnexpectedInput final : StandardErrorRecord<UnexpectedInput> {
  static constexpr std::string_view kIdentifier = "com.zandor.plix.std.errors.unexpected_input";
  static constexpr auto kRecord = StandardErrorTable<UnexpectedInput>(kIdentifier);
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
