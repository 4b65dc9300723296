#pragma once

// One serializer per kind of data value, each rendering its value as compact
// JSON through the one-buffer writer (json_writer.hpp). A failure at any
// depth ends the rendering with its text.

#include <expected>
#include <memory>
#include <string>

#include "runtime/data/data_values.hpp"

namespace plix::cleanjson {

using MarshalResult = std::expected<std::string, std::string>;  // JSON text, or the failure's text

class ValueSerializer {
 public:
  virtual ~ValueSerializer() = default;
  virtual MarshalResult MarshalJSON() const = 0;
};

// The serializer for the value's kind; null for a null value or a kind
// without JSON form.
std::unique_ptr<ValueSerializer> SerializerFor(const data::DataValuePtr& value);

// The whole JSON text of a value (not null).
MarshalResult MarshalToText(const data::DataValue& value);

// The serializer of one value kind V.
template <class V>
class KindSerializer final : public ValueSerializer {
 public:
  explicit KindSerializer(std::shared_ptr<const V> value) : value_(std::move(value)) {}
  MarshalResult MarshalJSON() const override { return MarshalToText(*value_); }

 private:
  std::shared_ptr<const V> value_;
};

using StructValueSerializer = KindSerializer<data::StructValue>;
using ErrorValueSerializer = KindSerializer<data::ErrorValue>;
using ListValueSerializer = KindSerializer<data::ListValue>;
using OptionalValueSerializer = KindSerializer<data::OptionalValue>;
using VoidValueSerializer = KindSerializer<data::VoidValue>;
using StringValueSerializer = KindSerializer<data::StringValue>;
using SecretValueSerializer = KindSerializer<data::SecretValue>;
using BlobValueSerializer = KindSerializer<data::BlobValue>;
using BooleanValueSerializer = KindSerializer<data::BooleanValue>;
using IntegerValueSerializer = KindSerializer<data::IntegerValue>;
using DoubleValueSerializer = KindSerializer<data::DoubleValue>;

}  // namespace plix::cleanjson
