#include "runtime/data/serializers/cleanjson/value_serializers.hpp"

#include "runtime/bindings/base64.hpp"
#include "runtime/data/serializers/cleanjson/json_text.hpp"
#include "runtime/l10n/runtime_error.hpp"
#include "runtime/log/print_args.hpp"

namespace plix::cleanjson {

namespace {

using data::DataValuePtr;

// Missing values and unset optionals have no place in objects and arrays.
bool IsAbsent(const DataValuePtr& value) {
  if (!value) return true;
  const auto optional = data::As<data::OptionalValue>(value);
  return optional && !optional->IsSet();
}

// A nested value: its serializer's JSON, or the unsupported-kind error.
MarshalResult Nested(const DataValuePtr& value) {
  auto serializer = SerializerFor(value);
  if (!serializer) {
    return std::unexpected(l10n::NewRuntimeError("plix.data.serializers.rest.datavalue.error",
                                                 {{"type", std::string(data::TypeNameOf(value))}})
                               .Text());
  }
  return serializer->MarshalJSON();
}

// The std::map field table is ordered by byte-wise name comparison, which
// is the member order the output needs.
MarshalResult Object(const data::FieldTable& fields) {
  std::string out = "{";
  for (const auto& [name, value] : fields) {
    if (IsAbsent(value)) continue;
    auto member = Nested(value);
    if (!member) return member;
    if (out.size() > 1) out += ',';
    out += JsonString(name);
    out += ':';
    out += *member;
  }
  out += '}';
  return out;
}

}  // namespace

template <>
MarshalResult StructValueSerializer::MarshalJSON() const { return Object(value_->Fields()); }

template <>
MarshalResult ErrorValueSerializer::MarshalJSON() const { return Object(value_->Fields()); }

template <>
MarshalResult ListValueSerializer::MarshalJSON() const {
  std::string out = "[";
  for (const auto& element : value_->List()) {
    if (IsAbsent(element)) continue;
    auto text = Nested(element);
    if (!text) return text;
    if (out.size() > 1) out += ',';
    out += *text;
  }
  out += ']';
  return out;
}

template <>
MarshalResult OptionalValueSerializer::MarshalJSON() const {
  if (!value_->IsSet()) return "null";
  return Nested(value_->Value());
}

template <>
MarshalResult VoidValueSerializer::MarshalJSON() const { return "null"; }

template <>
MarshalResult StringValueSerializer::MarshalJSON() const { return JsonString(value_->Value()); }

template <>
MarshalResult SecretValueSerializer::MarshalJSON() const { return JsonString(value_->Value()); }

template <>
MarshalResult BlobValueSerializer::MarshalJSON() const { return JsonString(bindings::Base64Encode(value_->Value())); }

template <>
MarshalResult BooleanValueSerializer::MarshalJSON() const { return value_->Value() ? "true" : "false"; }

template <>
MarshalResult IntegerValueSerializer::MarshalJSON() const { return value_->String(); }

template <>
MarshalResult DoubleValueSerializer::MarshalJSON() const {
  if (auto text = JsonDoubleText(value_->Value())) return *text;
  return std::unexpected("json: unsupported value: " + log::DoubleText(value_->Value()));
}

std::unique_ptr<ValueSerializer> SerializerFor(const DataValuePtr& value) {
  using data::As;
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
