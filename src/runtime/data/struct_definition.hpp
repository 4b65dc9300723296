#pragma once

// Structure and error definitions: a name and a table from field name to
// field definition (no defined order).

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/data/data_definition.hpp"
#include "runtime/data/struct_value.hpp"

namespace plix::data {

using DefinitionTable = std::map<std::string, DataDefinitionPtr>;

// Special structure names that validate against a structure definition of
// any name (the converter's map entries and operation inputs).
inline constexpr std::string_view kMapEntryName = "map-entry";
inline constexpr std::string_view kMapStructName = "map-struct";
inline constexpr std::string_view kOperationInputName = "operation-input";

// What structure and error definitions share.
class FieldedDefinition : public DataDefinition {
 public:
  FieldedDefinition(std::string name, DefinitionTable fields) : name_(std::move(name)), fields_(std::move(fields)) {}

  const std::string& Name() const { return name_; }
  const DefinitionTable& Fields() const { return fields_; }
  std::vector<std::string> FieldNames() const;
  // Null when absent.
  DataDefinitionPtr Field(const std::string& name) const;
  bool HasField(const std::string& name) const { return fields_.contains(name); }

 private:
  std::string name_;
  DefinitionTable fields_;
};

class StructDefinition final : public FieldedDefinition {
 public:
  static constexpr DataType kType = DataType::Structure;
  using FieldedDefinition::FieldedDefinition;
  StructDefinition() : FieldedDefinition("", {}) {}

  void CompleteValue(const DataValuePtr& value) const override;
  std::string String() const override { return "STRUCTURE"; }
  DataType Type() const override { return kType; }
  l10n::ErrorList Validate(const DataValuePtr& value) const override;

  // True for a structure definition of the same name that has every field
  // name of this one (its extra fields are not checked).
  bool Equals(const DataDefinitionPtr& other) const;
  // An empty structure value bearing the definition's name.
  std::shared_ptr<StructValue> NewValue() const { return NewStructValue(Name()); }
};

class ErrorDefinition final : public FieldedDefinition {
 public:
  static constexpr DataType kType = DataType::Error;
  using FieldedDefinition::FieldedDefinition;
  ErrorDefinition() : FieldedDefinition("", {}) {}

  void CompleteValue(const DataValuePtr& value) const override;
  std::string String() const override { return "ERROR"; }
  DataType Type() const override { return kType; }
  // Unlike a structure: the name must match exactly and every field must be
  // present, optional ones included.
  l10n::ErrorList Validate(const DataValuePtr& value) const override;

  std::shared_ptr<ErrorValue> NewValue() const { return NewErrorValue(Name()); }
};

// Logs a missing name or table and goes on; a null field definition makes
// it log "Missing value for field <name>" and return an empty definition.
std::shared_ptr<StructDefinition> NewStructDefinition(std::string name, std::optional<DefinitionTable> fields);
// Logs the same problems but always returns the definition as given.
std::shared_ptr<ErrorDefinition> NewErrorDefinition(std::string name, std::optional<DefinitionTable> fields);

}  // namespace plix::data
