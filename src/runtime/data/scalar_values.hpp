/*
 * Each record pairs one C++ value with a fixed kind and offers no way to change it after
 * construction, so one instance can sit in several containers without changing under any of them.
 * Type() returns the same kType constant that As compares before its static cast; the two must
 * agree, or the cast would yield the wrong record.
 */
#pragma once

// Values without inner values: void, integer, double, boolean, string, blob
// and secret.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/data/data_value.hpp"

namespace plix::data {

using Bytes = std::vector<std::uint8_t>;

// A real object, unlike a missing value: TypeNameOf gives "VOID" for it and "nil" for a null
// pointer.
class VoidValue final : public DataValue {
 public:
  static constexpr DataType kType = DataType::Void;
  DataType Type() const override { return kType; }
  // A void value holds nothing.
  std::nullptr_t Value() const { return nullptr; }
};

class IntegerValue final : public DataValue {
 public:
  static constexpr DataType kType = DataType::Integer;
  explicit IntegerValue(std::int64_t value) : value_(value) {}
  DataType Type() const override { return kType; }
  std::int64_t Value() const { return value_; }
  // Decimal text.
  std::string String() const { return std::to_string(value_); }

 private:
  std::int64_t value_;
};

// Takes NaN and infinity without complaint; they fail only later, when the value is encoded as
// JSON.
class DoubleValue final : public DataValue {
 public:
  static constexpr DataType kType = DataType::Double;
  explicit DoubleValue(double value) : value_(value) {}
  DataType Type() const override { return kType; }
  double Value() const { return value_; }
  // Shortest text that reads back exactly; exponent form (1e+06, 1.5e-05)
  // for decimal exponents below -4 or from 6 up, else plain (123456).
  std::string String() const;

 private:
  double value_;
};

class BooleanValue final : public DataValue {
 public:
  static constexpr DataType kType = DataType::Boolean;
  explicit BooleanValue(bool value) : value_(value) {}
  DataType Type() const override { return kType; }
  bool Value() const { return value_; }

 private:
  bool value_;
};

class StringValue final : public DataValue {
 public:
  static constexpr DataType kType = DataType::String;
  explicit StringValue(std::string value) : value_(std::move(value)) {}
  DataType Type() const override { return kType; }
  // The bytes as received (UTF-8 is not checked).
  const std::string& Value() const { return value_; }

 private:
  std::string value_;
};

// Value() returns a reference into the record, so it must not outlive the last shared pointer to
// it.
class BlobValue final : public DataValue {
 public:
  static constexpr DataType kType = DataType::Blob;
  explicit BlobValue(Bytes value) : value_(std::move(value)) {}
  DataType Type() const override { return kType; }
  const Bytes& Value() const { return value_; }

 private:
  Bytes value_;
};

// Holds text as StringValue does but is a separate kind, so As<StringValue> gives null for it and
// StructValue::String reports "Expected string but got SECRET".
class SecretValue final : public DataValue {
 public:
  static constexpr DataType kType = DataType::Secret;
  explicit SecretValue(std::string value) : value_(std::move(value)) {}
  DataType Type() const override { return kType; }
  const std::string& Value() const { return value_; }

 private:
  std::string value_;
};

// These return the concrete record type, which converts to DataValuePtr when stored, so a caller
// can build a value and still read it without a cast.
std::shared_ptr<VoidValue> NewVoidValue();
std::shared_ptr<IntegerValue> NewIntegerValue(std::int64_t value);
std::shared_ptr<DoubleValue> NewDoubleValue(double value);
std::shared_ptr<BooleanValue> NewBooleanValue(bool value);
std::shared_ptr<StringValue> NewStringValue(std::string value);
std::shared_ptr<BlobValue> NewBlobValue(Bytes value);
std::shared_ptr<SecretValue> NewSecretValue(std::string value);

}  // namespace plix::data
