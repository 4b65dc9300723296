/*
 * Turns a value into JSON text in two stages: the outermost kind is checked first, then AppendJson
 * writes into one buffer, and each stage has its own error key.
 */
#include "runtime/data/serializers/cleanjson/data_value_to_json_encoder.hpp"

#include "runtime/data/serializers/cleanjson/json_writer.hpp"
#include "runtime/l10n/runtime_error.hpp"

namespace plix::cleanjson {

std::expected<std::string, l10n::Error> DataValueToJsonEncoder::Encode(const data::DataValuePtr& value) const {
  // Null is tested before Type() is called; its error carries the type "nil".
  if (!value || !HasJsonForm(value->Type())) {
    return std::unexpected(l10n::NewRuntimeError("plix.data.serializers.rest.datavalue.error",
                                                 {{"type", std::string(data::TypeNameOf(value))}}));
  }
  // The whole document goes into this one buffer.
  std::string text;
  // On failure the partly written text is dropped with the buffer.
  if (auto written = AppendJson(text, *value); !written) {
    return std::unexpected(
        l10n::NewRuntimeError("plix.data.serializers.json.marshall.error", {{"errorMessage", written.error()}}));
  }
  return text;
}

}  // namespace plix::cleanjson
