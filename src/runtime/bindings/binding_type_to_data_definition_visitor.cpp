/*
 * Walks a binding type recursively and builds the matching data definition, stopping at the first
 * error. Each visit leaves its product in result_, which Derive hands to the caller before the
 * next child overwrites it. Structures are tracked by name, and both the names and the resolver
 * last as long as the visitor, so a later visit reuses structures derived by an earlier one.
 */
#include "runtime/bindings/binding_type_to_data_definition_visitor.hpp"

#include "runtime/bindings/conversion_errors.hpp"
#include "runtime/data/data_definitions.hpp"
#include "runtime/log/logger.hpp"

namespace plix::bindings {

using l10n::ErrorList;

ErrorList BindingTypeToDataDefinitionVisitor::Derive(const BindingType& type, data::DataDefinitionPtr& out) {
  ErrorList errors = type.Accept(*this);
  out = result_;
  return errors;
}

ErrorList BindingTypeToDataDefinitionVisitor::DeriveFields(const FieldedType& type, data::DefinitionTable& out) {
  for (const auto& [name, fieldType] : type.Fields()) {
    data::DataDefinitionPtr field;
    // On an error the table keeps the fields derived so far; both callers then drop it.
    if (ErrorList errors = Derive(*fieldType, field); !errors.empty()) return errors;
    out.emplace(name, std::move(field));
  }
  return {};
}

ErrorList BindingTypeToDataDefinitionVisitor::VisitStruct(const StructType& type) {
  const std::string& name = type.Name();
  if (!seenStructures_.contains(name)) {
    // The name goes in before the fields are walked, which is what ends recursion. If "Node" has
    // an optional field referring to "Node", the inner visit finds the name seen but not yet
    // defined and yields a reference. Going by name also works when a reference function builds a
    // new type object at each call.
    seenStructures_.insert(name);
    data::DefinitionTable fields;
    if (ErrorList errors = DeriveFields(type, fields); !errors.empty()) return errors;
    auto definition = data::NewStructDefinition(name, std::move(fields));
    resolver_.AddDefinition(definition);
    result_ = std::move(definition);
    return {};
  }
  if (resolver_.IsDefined(name)) {
    result_ = resolver_.Definition(name);
    return {};
  }
  // Still being derived: the structure refers to itself.
  if (name.empty()) log::RuntimeLogger().Error("StructRef name missing");
  auto reference = data::NewStructRefDefinition(name);
  resolver_.AddReference(reference);
  result_ = std::move(reference);
  return {};
}

ErrorList BindingTypeToDataDefinitionVisitor::Visit(const BindingType& type) {
  // Errors raised below return before result_ is set again, so a failed visit ends with null and
  // not with an earlier type's definition.
  result_ = nullptr;
  switch (type.Kind()) {
    // The direct definitions of these kinds do not descend into other binding types, so they
    // cannot loop.
    case BindingKind::Void:
    case BindingKind::Integer:
    case BindingKind::Double:
    case BindingKind::Boolean:
    case BindingKind::String:
    case BindingKind::Secret:
    case BindingKind::Blob:
    case BindingKind::Opaque:
    case BindingKind::Id:
    case BindingKind::Enum:
    case BindingKind::DateTime:
    case BindingKind::Uri:
    case BindingKind::DynamicStruct: result_ = type.Definition(); return {};
    case BindingKind::AnyError: result_ = data::NewAnyErrorDefinition(); return {};
    case BindingKind::Optional: {
      data::DataDefinitionPtr element;
      if (ErrorList errors = Derive(*type.As<OptionalType>()->ElementType(), element); !errors.empty()) return errors;
      result_ = data::NewOptionalDefinition(std::move(element));
      return {};
    }
    case BindingKind::List:
    case BindingKind::Set: {
      // Lists and sets both become a list definition; the difference remains in the binding type.
      const BindingTypePtr& elementType =
          type.Kind() == BindingKind::List ? type.As<ListType>()->ElementType() : type.As<SetType>()->ElementType();
      data::DataDefinitionPtr element;
      if (ErrorList errors = Derive(*elementType, element); !errors.empty()) return errors;
      result_ = data::NewListDefinition(std::move(element));
      return {};
    }
    case BindingKind::Map: {
      const auto& map = *type.As<MapType>();
      data::DataDefinitionPtr key;
      data::DataDefinitionPtr value;
      if (ErrorList errors = Derive(*map.KeyType(), key); !errors.empty()) return errors;
      if (ErrorList errors = Derive(*map.ValueType(), value); !errors.empty()) return errors;
      result_ = NewMapEntryListDefinition(std::move(key), std::move(value));
      return {};
    }
    case BindingKind::Struct: return VisitStruct(*type.As<StructType>());
    case BindingKind::Reference: {
      // The local pointer keeps the target alive during the walk, even if the function has just
      // built it.
      BindingTypePtr target = type.As<ReferenceType>()->Resolve();
      if (!target) return {conversion_errors::NilType()};
      if (const auto* structType = target->As<StructType>()) return VisitStruct(*structType);
      return target->Accept(*this);
    }
    case BindingKind::Error: {
      const auto& error = *type.As<ErrorType>();
      data::DefinitionTable fields;
      if (ErrorList errors = DeriveFields(error, fields); !errors.empty()) return errors;
      result_ = data::NewErrorDefinition(error.Name(), std::move(fields));
      return {};
    }
  }
  // The cases above cover the whole enumeration, so this is reached just by a value outside it.
  return {conversion_errors::InvalidType(type.Kind())};
}

}  // namespace plix::bindings
