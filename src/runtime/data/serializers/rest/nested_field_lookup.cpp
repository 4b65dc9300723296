/*
 * Resolves a possibly dotted name to a field by walking the input's values and their binding types
 * side by side. Split cuts the name into segments, and LookupField takes one step for each: it
 * reads the field from the current structure, then goes down only if both the value and its type
 * describe a structure. A field that cannot be read ends the walk with the error from FieldOf, a
 * mismatch with InvalidArgs.
 */
#include "runtime/data/serializers/rest/nested_field_lookup.hpp"

#include <span>
#include <vector>

#include "runtime/bindings/binding_types.hpp"
#include "runtime/data/optional_value.hpp"
#include "runtime/l10n/runtime_error.hpp"

namespace plix::rest {
namespace {

using bindings::BindingTypePtr;

std::vector<std::string> Split(const std::string& name) {
  // Empty segments are kept, so "a..b" gives "a", "" and "b". The result has at least one entry
  // even for an empty name, which the calls to front() and the loop in LookupField rely on.
  std::vector<std::string> segments;
  std::size_t from = 0;
  for (auto dot = name.find('.'); dot != std::string::npos; dot = name.find('.', from)) {
    segments.push_back(name.substr(from, dot - from));
    from = dot + 1;
  }
  segments.push_back(name.substr(from));
  return segments;
}

SerializationError InvalidArgs(const std::string& name) {
  return l10n::NewRuntimeError("plix.data.serializers.rest.nested.invalid.args", {{"param", name}});
}

std::expected<data::DataValuePtr, SerializationError> FieldOf(const data::StructValue& value, const std::string& name) {
  auto field = value.Field(name);
  if (!field) return std::unexpected(field.error());
  return *field;
}

// The structure type a field type stands for: the type itself, or the
// structure a reference resolves to; null for anything else.
const bindings::StructType* StructTypeOf(const BindingTypePtr& type, BindingTypePtr& holder) {
  // The returned pointer does not own the structure type. For a reference, holder keeps the
  // resolved type alive and must outlive the pointer; otherwise holder is left untouched and type
  // itself must stay alive.
  if (!type) return nullptr;
  if (const auto* ref = type->As<bindings::ReferenceType>()) {
    holder = ref->Resolve();
    return holder ? holder->As<bindings::StructType>() : nullptr;
  }
  return type->As<bindings::StructType>();
}

}  // namespace

std::expected<data::DataValuePtr, SerializationError> LookupField(const data::StructValue& input,
                                                                  const std::string& name,
                                                                  const protocol::OperationRestMetadata& metadata) {
  const std::vector<std::string> segments = Split(name);
  // A plain name is read without consulting the metadata, so it needs no entry there.
  if (segments.size() == 1) return FieldOf(input, name);

  const auto first = metadata.Fields().find(segments.front());
  if (first == metadata.Fields().end()) return std::unexpected(InvalidArgs(name));

  const data::StructValue* current = &input;
  // Owns the structure that current points to once the walk has left the caller's input.
  std::shared_ptr<data::StructValue> keepAlive;
  BindingTypePtr type = first->second;
  for (std::size_t i = 0;; ++i) {
    // The last segment is returned whatever its type. For "a.b.c", round 0 reads a, round 1 reads
    // b from it, and round 2 returns c from b.
    if (i + 1 == segments.size()) return FieldOf(*current, segments[i]);
    auto field = FieldOf(*current, segments[i]);
    if (!field) return field;

    BindingTypePtr resolved;
    std::shared_ptr<data::StructValue> next;
    const bindings::StructType* structType = nullptr;
    if (auto value = data::As<data::StructValue>(*field)) {
      structType = StructTypeOf(type, resolved);
      next = std::move(value);
    } else if (auto optional = data::As<data::OptionalValue>(*field); optional && type) {
      const auto* optionalType = type->As<bindings::OptionalType>();
      if (optionalType == nullptr) return std::unexpected(InvalidArgs(name));
      // Tested after the type check, so an unset optional whose binding type is not optional still
      // fails.
      if (!optional->IsSet()) return *field;
      // A held structure typed by a reference or, as well, by a structure
      // type directly.
      structType = StructTypeOf(optionalType->ElementType(), resolved);
      next = data::As<data::StructValue>(optional->Value());
    }
    if (structType == nullptr || !next) return std::unexpected(InvalidArgs(name));
    // structType may belong to the old type, so it must not be used after this assignment. The new
    // type is looked at only if another descent follows.
    type = structType->Field(segments[i + 1]);
    // next already holds its own share of the child, so releasing the parent here cannot destroy
    // it.
    keepAlive = std::move(next);
    current = keepAlive.get();
  }
}

}  // namespace plix::rest
