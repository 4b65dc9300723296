/*
 * Converts one data value to the plain text of a request parameter. Optionals are unwrapped by
 * recursion, booleans and integers are formatted directly, and doubles and lists keep their JSON
 * text. Strings, blobs and secrets are encoded as JSON and decoded again, which removes the quotes
 * and escapes.
 */
#include "runtime/data/serializers/rest/parameter_text.hpp"

#include "runtime/data/data_values.hpp"
#include "runtime/data/serializers/cleanjson/data_value_to_json_encoder.hpp"
#include "runtime/data/serializers/cleanjson/json_to_data_value_decoder.hpp"
#include "runtime/l10n/runtime_error.hpp"

namespace plix::rest {
namespace {

using data::DataType;

l10n::Error Unsupported(const data::DataValuePtr& value) {
  return l10n::NewRuntimeError("plix.data.serializers.rest.unsupported_data_value",
                               {{"type", std::string(data::TypeNameOf(value))}});
}

// The value through the JSON encoder and back to text, as the wire would
// carry it.
std::expected<std::string, l10n::Error> JsonStringRoundTrip(const data::DataValuePtr& value) {
  // The text a"b is encoded as "a\"b" and decoded to a"b again. The trip is not always an
  // identity: ill-formed UTF-8 comes back as U+FFFD.
  auto json = cleanjson::DataValueToJsonEncoder().Encode(value);
  if (!json) return std::unexpected(json.error());
  auto decoded = cleanjson::JsonToDataValueDecoder().Decode(*json);
  if (!decoded) {
    return std::unexpected(
        l10n::NewRuntimeError("plix.data.serializers.json.marshall.error", {{"errorMessage", decoded.error().Text()}}));
  }
  // Anything but a JSON string is refused here, and the message names the type of the original
  // value, not of the decoded one.
  if (auto text = data::As<data::StringValue>(*decoded)) return text->Value();
  return std::unexpected(Unsupported(value));
}

}  // namespace

std::expected<std::string, l10n::Error> ParameterText(const data::DataValuePtr& value) {
  // A null value, an unset optional and an empty string all give empty text, so the caller cannot
  // tell them apart from the result.
  if (!value) return std::string();
  switch (value->Type()) {
    case DataType::Optional: {
      const auto optional = data::As<data::OptionalValue>(value);
      return optional->IsSet() ? ParameterText(optional->Value()) : std::string();
    }
    case DataType::Boolean: return std::string(data::As<data::BooleanValue>(value)->Value() ? "true" : "false");
    case DataType::Integer: return data::As<data::IntegerValue>(value)->String();
    case DataType::Double:
    case DataType::List: return cleanjson::DataValueToJsonEncoder().Encode(value);
    case DataType::String:
    case DataType::Blob:
    case DataType::Secret: return JsonStringRoundTrip(value);
    // Structures, error values and void end here although they have a JSON form.
    default: return std::unexpected(Unsupported(value));
  }
}

}  // namespace plix::rest
