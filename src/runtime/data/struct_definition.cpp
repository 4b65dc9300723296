/*
 * Checks and completes structure and error values against a name and a table of field definitions.
 * Both kinds share the two field walks below, which call each field's own definition and so
 * descend into nested values. CompleteValue adds unset optionals for absent optional fields, and
 * Validate only reads. The order matters most for errors: one lacking an optional field fails
 * Validate unless CompleteValue ran first.
 */
#include "runtime/data/struct_definition.hpp"

#include "runtime/data/optional_value.hpp"
#include "runtime/l10n/runtime_error.hpp"
#include "runtime/log/logger.hpp"

namespace plix::data {

namespace {

l10n::Error NameMismatch(const std::string& actual, const std::string& expected) {
  return l10n::NewRuntimeError("plix.data.structure.name.mismatch",
                               {{"actualName", actual}, {"expectedName", expected}});
}

l10n::Error FieldError(const char* key, const std::string& structName, const std::string& fieldName) {
  return l10n::NewRuntimeError(key, {{"structName", structName}, {"fieldName", fieldName}});
}

// A null definition counts as not optional.
bool IsOptional(const DataDefinitionPtr& definition) { return definition && definition->Type() == DataType::Optional; }

// The field walk of structures and errors: the first failing field ends it.
// Errors demand every field; structures let optional ones be absent.
l10n::ErrorList ValidateFields(const FieldedDefinition& definition, const FieldedValue& value,
                               bool absentOptionalPasses) {
  // The walk follows the definition's table, in name order, so extra fields of the value go
  // unnoticed. If "a" and "b" are both bad, only "a" is reported.
  for (const auto& [fieldName, fieldDefinition] : definition.Fields()) {
    // NewErrorDefinition keeps null definitions in its table, so they must be skipped before use.
    if (!fieldDefinition) continue;
    auto it = value.Fields().find(fieldName);
    if (it == value.Fields().end()) {
      if (absentOptionalPasses && IsOptional(fieldDefinition)) continue;
      return {FieldError("plix.data.structure.field.missing", definition.Name(), fieldName)};
    }
    auto errors = fieldDefinition->Validate(it->second);
    if (!errors.empty()) {
      // Added after the inner errors, so the list reads from the cause outwards: a bad "b" inside
      // field "a" gives the fault of b, then b invalid, then a invalid.
      errors.push_back(FieldError("plix.data.structure.field.invalid", definition.Name(), fieldName));
      return errors;
    }
  }
  return {};
}

// Changes the value in place. An absent field that is not optional is left absent for Validate to
// report.
void CompleteFields(const FieldedDefinition& definition, FieldedValue& value) {
  for (const auto& [fieldName, fieldDefinition] : definition.Fields()) {
    if (!fieldDefinition) continue;
    auto it = value.Fields().find(fieldName);
    if (it != value.Fields().end()) {
      fieldDefinition->CompleteValue(it->second);
    } else if (IsOptional(fieldDefinition)) {
      // The loop runs over the definition's table, so adding to the value's fields does not
      // disturb it.
      value.SetField(fieldName, NewOptionalValue());
    }
  }
}

}  // namespace

std::vector<std::string> FieldedDefinition::FieldNames() const {
  std::vector<std::string> names;
  names.reserve(fields_.size());
  for (const auto& entry : fields_) names.push_back(entry.first);
  return names;
}

// A name present with a null definition also gives null; HasField tells the two cases apart.
DataDefinitionPtr FieldedDefinition::Field(const std::string& name) const {
  auto it = fields_.find(name);
  return it == fields_.end() ? nullptr : it->second;
}

void StructDefinition::CompleteValue(const DataValuePtr& value) const {
  // A value that is not a structure is left alone without an error; Validate reports the wrong
  // kind.
  if (auto structure = As<StructValue>(value)) CompleteFields(*this, *structure);
}

l10n::ErrorList StructDefinition::Validate(const DataValuePtr& value) const {
  auto errors = CheckKind(DataType::Structure, value);
  // Must precede the cast, whose result is used without a null test.
  if (!errors.empty()) return errors;
  const auto structure = As<StructValue>(value);
  const std::string& actual = structure->Name();
  // Values named as map entries or operation inputs skip the name check, but their fields are
  // still checked below.
  if (actual != Name() && actual != kMapEntryName && actual != kOperationInputName) {
    return {NameMismatch(actual, Name())};
  }
  return ValidateFields(*this, *structure, true);
}

// Compares names only, not the field definitions, and is not symmetric: with the same structure
// name, fields {a} equal {a, b}, but {a, b} do not equal {a}.
bool StructDefinition::Equals(const DataDefinitionPtr& other) const {
  const auto structure = AsDefinition<StructDefinition>(other);
  if (!structure || structure->Name() != Name()) return false;
  for (const auto& entry : Fields()) {
    if (!structure->HasField(entry.first)) return false;
  }
  return true;
}

void ErrorDefinition::CompleteValue(const DataValuePtr& value) const {
  if (auto error = As<ErrorValue>(value)) CompleteFields(*this, *error);
}

l10n::ErrorList ErrorDefinition::Validate(const DataValuePtr& value) const {
  auto errors = CheckKind(DataType::Error, value);
  if (!errors.empty()) return errors;
  const auto error = As<ErrorValue>(value);
  if (error->Name() != Name()) return {NameMismatch(error->Name(), Name())};
  // Passing false makes an absent optional field a missing-field error.
  return ValidateFields(*this, *error, false);
}

std::shared_ptr<StructDefinition> NewStructDefinition(std::string name, std::optional<DefinitionTable> fields) {
  auto& logger = log::RuntimeLogger();
  if (name.empty()) logger.Error("StructDefinition name missing");
  if (!fields) logger.Error("Missing fields for StructDefinition");
  // A missing table becomes an empty one, so the definition built from it checks only kind and
  // name.
  DefinitionTable table = fields ? std::move(*fields) : DefinitionTable{};
  for (const auto& [fieldName, definition] : table) {
    if (!definition) {
      logger.Errorf("Missing value for field %s", fieldName);
      // One null field discards everything, the name and the sound fields included.
      return std::make_shared<StructDefinition>();
    }
  }
  return std::make_shared<StructDefinition>(std::move(name), std::move(table));
}

std::shared_ptr<ErrorDefinition> NewErrorDefinition(std::string name, std::optional<DefinitionTable> fields) {
  auto& logger = log::RuntimeLogger();
  if (name.empty()) logger.Error("ErrorDefinition name missing");
  if (!fields) logger.Error("Missing fields for ErrorDefinition");
  DefinitionTable table = fields ? std::move(*fields) : DefinitionTable{};
  for (const auto& [fieldName, definition] : table) {
    // Only logged: the loop goes on to name each null field, and the entry stays in the table.
    if (!definition) logger.Error("Missing value for field " + fieldName);
  }
  return std::make_shared<ErrorDefinition>(std::move(name), std::move(table));
}

}  // namespace plix::data
