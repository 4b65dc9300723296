/*
 * Decodes a reply body into a data value and then lets the status decide whether that value is the
 * result or the "data" field of a standard error.
 */
#include "runtime/data/serializers/rest/response_deserializer.hpp"

#include "runtime/bindings/std_error_values.hpp"
#include "runtime/data/scalar_values.hpp"
#include "runtime/data/serializers/cleanjson/json_to_data_value_decoder.hpp"
#include "runtime/data/serializers/rest/response_status.hpp"
#include "runtime/log/logger.hpp"

namespace plix::rest {

std::expected<data::DataValuePtr, SerializationError> DeSerializeResponseToDataValue(std::string_view body) {
  // Handled before the decoder, which would report text without a JSON value as an error; a 204
  // without a body thus gives a void result.
  if (body.empty()) return data::NewVoidValue();
  auto value = cleanjson::JsonToDataValueDecoder().Decode(body, cleanjson::TrailingText::kIgnore);
  if (!value) {
    log::RuntimeLogger().Error(value.error().Text());
    // A decoding failure keeps its runtime error when it has one; otherwise only its text is
    // passed on.
    if (const l10n::Error* runtime = value.error().RuntimeError()) return std::unexpected(*runtime);
    return std::unexpected(l10n::PlainError(value.error().Text()));
  }
  return *std::move(value);
}

std::expected<DecodedResponse, SerializationError> DeserializeResponse(long status, std::string_view body) {
  // Decoding comes before the status test, so a 502 carrying an HTML page yields the decoding
  // error, not a standard error value.
  auto value = DeSerializeResponseToDataValue(body);
  if (!value) return std::unexpected(value.error());
  if (IsSuccessStatus(status)) return DecodedResponse{*std::move(value), nullptr};

  const auto definition = bindings::StdErrorDefinition(StatusErrorIdentifier(status));
  auto error = bindings::CreateErrorValueFromMessages(*definition, l10n::ErrorList{});
  error->SetField("data", *std::move(value));
  return DecodedResponse{nullptr, std::move(error)};
}

}  // namespace plix::rest
