#pragma once

// Structures and error values: a name plus a table from field name to value.
// The table's order is not part of the contract; nothing may rely on it.

#include <expected>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/data/data_value.hpp"
#include "runtime/l10n/plain_error.hpp"

namespace plix::data {

class ListValue;
class OptionalValue;
class ErrorValue;

using FieldTable = std::map<std::string, DataValuePtr>;

// What structures and error values share.
class FieldedValue : public DataValue {
 public:
  FieldedValue(std::string name, FieldTable fields) : name_(std::move(name)), fields_(std::move(fields)) {}
  ~FieldedValue() override;  // iterative: see value_release.hpp

  const std::string& Name() const { return name_; }
  // The live field table.
  FieldTable& Fields() { return fields_; }
  const FieldTable& Fields() const { return fields_; }
  bool HasField(const std::string& name) const { return fields_.contains(name); }
  std::vector<std::string> FieldNames() const;
  // Replaces or adds the field.
  void SetField(const std::string& name, DataValuePtr value) { fields_[name] = std::move(value); }

 protected:
  // The table entry of the field, or nullptr when the field is absent.
  const DataValuePtr* Find(const std::string& name) const;

 private:
  std::string name_;
  FieldTable fields_;
};

class StructValue final : public FieldedValue {
 public:
  static constexpr DataType kType = DataType::Structure;
  using FieldedValue::FieldedValue;
  DataType Type() const override { return kType; }

  // Absent: "plix.data.structure.getfield.unknown <name>".
  std::expected<DataValuePtr, l10n::PlainError> Field(const std::string& name) const;
  void SetStringField(const std::string& name, std::string value);

  std::expected<std::shared_ptr<ListValue>, l10n::PlainError> List(const std::string& name) const;
  std::expected<std::shared_ptr<StructValue>, l10n::PlainError> Struct(const std::string& name) const;
  std::expected<std::string, l10n::PlainError> String(const std::string& name) const;
  std::expected<std::shared_ptr<ErrorValue>, l10n::PlainError> Error(const std::string& name) const;
  std::expected<std::shared_ptr<OptionalValue>, l10n::PlainError> Optional(const std::string& name) const;
};

class ErrorValue final : public FieldedValue {
 public:
  static constexpr DataType kType = DataType::Error;
  using FieldedValue::FieldedValue;
  DataType Type() const override { return kType; }

  // Absent: "plix.data.error.getfield.unknown<name>".
  std::expected<DataValuePtr, l10n::PlainError> Field(const std::string& name) const;
};

std::shared_ptr<StructValue> NewStructValue(std::string name, FieldTable fields = {});
std::shared_ptr<ErrorValue> NewErrorValue(std::string name, FieldTable fields = {});

}  // namespace plix::data
