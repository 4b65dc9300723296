/*
 * Pairs a data value with the serializer for its runtime type and supplies the rendering that the
 * serializers share. SerializerFor picks the KindSerializer by type tag, and its MarshalJSON calls
 * MarshalToText, which runs the writer over the whole value into a fresh string. The text is
 * therefore built anew on each call.
 */
#include "runtime/data/serializers/cleanjson/value_serializers.hpp"

#include "runtime/data/serializers/cleanjson/json_writer.hpp"

namespace plix::cleanjson {

MarshalResult MarshalToText(const data::DataValue& value) {
  std::string out;
  // The partial text stays in the local string and is dropped, so the caller receives either a
  // complete document or just the reason.
  if (auto written = AppendJson(out, value); !written) return std::unexpected(std::move(written).error());
  return out;
}

std::unique_ptr<ValueSerializer> SerializerFor(const data::DataValuePtr& value) {
  using data::As;
  // The cases below must match those of HasJsonForm. Each cast must fit its tag, because
  // MarshalJSON dereferences the stored pointer without a test.
  if (!value) return nullptr;
  switch (value->Type()) {
    case data::DataType::Structure: return std::make_unique<StructValueSerializer>(As<data::StructValue>(value));
    case data::DataType::Error: return std::make_unique<ErrorValueSerializer>(As<data::ErrorValue>(value));
    case data::DataType::List: return std::make_unique<ListValueSerializer>(As<data::ListValue>(value));
    case data::DataType::Optional: return std::make_unique<OptionalValueSerializer>(As<data::OptionalValue>(value));
    case data::DataType::Void: return std::make_unique<VoidValueSerializer>(As<data::VoidValue>(value));
    case data::DataType::String: return std::make_unique<StringValueSerializer>(As<data::StringValue>(value));
    case data::DataType::Secret: return std::make_unique<SecretValueSerializer>(As<data::SecretValue>(value));
    case data::DataType::Blob: return std::make_unique<BlobValueSerializer>(As<data::BlobValue>(value));
    case data::DataType::Boolean: return std::make_unique<BooleanValueSerializer>(As<data::BooleanValue>(value));
    case data::DataType::Integer: return std::make_unique<IntegerValueSerializer>(As<data::IntegerValue>(value));
    case data::DataType::Double: return std::make_unique<DoubleValueSerializer>(As<data::DoubleValue>(value));
    default: return nullptr;
  }
}

}  // namespace plix::cleanjson
