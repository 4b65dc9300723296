#include "runtime/data/serializers/cleanjson/data_value_to_json_encoder.hpp"

#include "runtime/data/serializers/cleanjson/value_serializers.hpp"
#include "runtime/l10n/runtime_error.hpp"

namespace plix::cleanjson {

std::expected<std::string, l10n::Error> DataValueToJsonEncoder::Encode(const data::DataValuePtr& value) const {
  auto serializer = SerializerFor(value);
  if (!serializer) {
    return std::unexpected(l10n::NewRuntimeError("plix.data.serializers.rest.datavalue.error",
                                                 {{"type", std::string(data::TypeNameOf(value))}}));
  }
  auto text = serializer->MarshalJSON();
  if (!text) {
    return std::unexpected(
        l10n::NewRuntimeError("plix.data.serializers.json.marshall.error", {{"errorMessage", text.error()}}));
  }
  return std::move(*text);
}

}  // namespace plix::cleanjson
