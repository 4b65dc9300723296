/*
 * Builds the value records and reads fields and optionals back out as a requested kind. The typed
 * getters of a structure share one path: Find locates the entry, As checks its kind, and the
 * result is either the typed record or a PlainError whose text starts with a message key. An
 * absent field and a field of the wrong kind give different keys. The records handed out are the
 * stored ones, not copies, so a change made through one is seen by every holder; String is the
 * exception and returns a copy of the text.
 */
#include "runtime/data/data_values.hpp"

#include "runtime/log/logger.hpp"
#include "runtime/log/print_args.hpp"

namespace plix::data {

using l10n::PlainError;

// The null test comes first because Type() is a virtual call on the value.
std::string_view TypeNameOf(const DataValuePtr& value) { return value ? TypeName(value->Type()) : kNilTypeName; }

std::string DoubleValue::String() const { return log::DoubleText(value_); }

std::shared_ptr<VoidValue> NewVoidValue() { return std::make_shared<VoidValue>(); }
std::shared_ptr<IntegerValue> NewIntegerValue(std::int64_t value) { return std::make_shared<IntegerValue>(value); }
std::shared_ptr<DoubleValue> NewDoubleValue(double value) { return std::make_shared<DoubleValue>(value); }
std::shared_ptr<BooleanValue> NewBooleanValue(bool value) { return std::make_shared<BooleanValue>(value); }
// Taken by value and moved twice, here and in the constructor, so a temporary string reaches the
// record without a copy.
std::shared_ptr<StringValue> NewStringValue(std::string value) {
  return std::make_shared<StringValue>(std::move(value));
}
std::shared_ptr<BlobValue> NewBlobValue(Bytes value) { return std::make_shared<BlobValue>(std::move(value)); }
std::shared_ptr<SecretValue> NewSecretValue(std::string value) {
  return std::make_shared<SecretValue>(std::move(value));
}
std::shared_ptr<ListValue> NewListValue() { return std::make_shared<ListValue>(); }
std::shared_ptr<OptionalValue> NewOptionalValue(DataValuePtr value) {
  return std::make_shared<OptionalValue>(std::move(value));
}
std::shared_ptr<StructValue> NewStructValue(std::string name, FieldTable fields) {
  return std::make_shared<StructValue>(std::move(name), std::move(fields));
}
std::shared_ptr<ErrorValue> NewErrorValue(std::string name, FieldTable fields) {
  return std::make_shared<ErrorValue>(std::move(name), std::move(fields));
}

// --- optional -------------------------------------------------------------

namespace {

// Shared by String and Struct below, so both report unset and mismatch in the same way.
template <class T>
std::expected<std::shared_ptr<T>, PlainError> OptionalInner(const DataValuePtr& value) {
  // As gives null for a null value and for another kind alike, so unset has to be told apart
  // before the cast.
  if (!value) return std::unexpected(PlainError("plix.data.optional.getvalue.unset"));
  if (auto inner = As<T>(value)) return inner;
  return std::unexpected(PlainError("plix.data.optional.getvalue.mismatch"));
}

}  // namespace

std::expected<std::string, PlainError> OptionalValue::String() const {
  auto inner = OptionalInner<StringValue>(value_);
  // The error is passed on unchanged, since only the success type differs between the two results.
  if (!inner) return std::unexpected(inner.error());
  return (*inner)->Value();
}

std::expected<std::shared_ptr<StructValue>, PlainError> OptionalValue::Struct() const {
  return OptionalInner<StructValue>(value_);
}

// --- structures and errors ------------------------------------------------

std::vector<std::string> FieldedValue::FieldNames() const {
  std::vector<std::string> names;
  names.reserve(fields_.size());
  for (const auto& entry : fields_) names.push_back(entry.first);
  return names;
}

// Points at the stored entry, so a null result means the field is absent, while a pointer to a
// null value means it is present but holds nothing. The pointer is good only while that entry
// stays in the table; the getters use it at once.
const DataValuePtr* FieldedValue::Find(const std::string& name) const {
  auto it = fields_.find(name);
  return it == fields_.end() ? nullptr : &it->second;
}

namespace {

// Keeps the text for an absent field the same in Field and in the typed getters.
PlainError UnknownStructField(const std::string& name) {
  return PlainError("plix.data.structure.getfield.unknown " + name);
}

}  // namespace

std::expected<DataValuePtr, PlainError> StructValue::Field(const std::string& name) const {
  // A field that is present with a null value succeeds here and returns null, so callers must
  // still test the value. The typed getters treat the same field as a mismatch.
  if (const DataValuePtr* value = Find(name)) return *value;
  return std::unexpected(UnknownStructField(name));
}

void StructValue::SetStringField(const std::string& name, std::string value) {
  SetField(name, NewStringValue(std::move(value)));
}

// Only an absent field is logged; one of another kind is reported through the returned error
// alone.
std::expected<std::shared_ptr<ListValue>, PlainError> StructValue::List(const std::string& name) const {
  const DataValuePtr* value = Find(name);
  if (!value) {
    log::RuntimeLogger().Errorf("Error getting list for %s", name);
    return std::unexpected(UnknownStructField(name));
  }
  // A stored null also ends as a mismatch, because As gives null for it.
  if (auto list = As<ListValue>(*value)) return list;
  return std::unexpected(PlainError("plix.data.structure.getfield.mismatch " + name));
}

std::expected<std::shared_ptr<StructValue>, PlainError> StructValue::Struct(const std::string& name) const {
  const DataValuePtr* value = Find(name);
  if (!value) {
    log::RuntimeLogger().Errorf("Error getting struct for %s", name);
    return std::unexpected(UnknownStructField(name));
  }
  if (auto inner = As<StructValue>(*value)) return inner;
  return std::unexpected(PlainError("plix.data.structure.getfield.mismatch " + name));
}

std::expected<std::string, PlainError> StructValue::String(const std::string& name) const {
  const DataValuePtr* value = Find(name);
  if (!value) return std::unexpected(UnknownStructField(name));
  // Needs a plain string value: an optional holding a string is a mismatch here and has to be read
  // through Optional and then its String.
  if (auto text = As<StringValue>(*value)) return text->Value();
  // TypeNameOf accepts null, so a field holding null reads "Expected string but got nil" and one
  // holding an integer "but got INTEGER".
  return std::unexpected(
      PlainError("plix.data.structure.getfield.mismatch. Expected string but got " + std::string(TypeNameOf(*value))));
}

std::expected<std::shared_ptr<ErrorValue>, PlainError> StructValue::Error(const std::string& name) const {
  const DataValuePtr* value = Find(name);
  if (!value) return std::unexpected(UnknownStructField(name));
  if (auto error = As<ErrorValue>(*value)) return error;
  return std::unexpected(
      PlainError("plix.data.structure.getfield.mismatch. Expected Error but got " + std::string(TypeNameOf(*value))));
}

// Succeeds for an unset optional too, as the field then holds an OptionalValue and not null;
// callers check IsSet next.
std::expected<std::shared_ptr<OptionalValue>, PlainError> StructValue::Optional(const std::string& name) const {
  const DataValuePtr* value = Find(name);
  if (!value) return std::unexpected(UnknownStructField(name));
  if (auto optional = As<OptionalValue>(*value)) return optional;
  return std::unexpected(
      PlainError("plix.data.structure.getfield.mismatch " + name + "Optional" + std::string(TypeNameOf(*value))));
}

// Same look-up as in a structure, but with a key of its own, so a message tells which kind of
// container lacked the field.
std::expected<DataValuePtr, PlainError> ErrorValue::Field(const std::string& name) const {
  if (const DataValuePtr* value = Find(name)) return *value;
  return std::unexpected(PlainError("plix.data.error.getfield.unknown" + name));
}

}  // namespace plix::data
