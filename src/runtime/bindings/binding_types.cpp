/*
 * Implements the binding types: their direct data definitions, the lookup of fields and native
 * members, validation, and the factory functions. Definitions are built by recursion through the
 * element and field types, anew at each call. The factories return shared pointers to const
 * objects, after which the one thing that still changes is a fielded type's list of plans. That
 * list grows by one plan for each native record type met, with a lock for builders and none for
 * readers, and is freed with the type.
 */
#include "runtime/bindings/binding_types.hpp"

#include <mutex>

#include "runtime/bindings/has_fields_of_validator.hpp"
#include "runtime/data/data_definitions.hpp"

namespace plix::bindings {

std::string_view BindingKindName(BindingKind kind) {
  // There is no default branch, so a compiler can warn about a new kind that has no name here. A
  // value outside the enumeration gives an empty name.
  switch (kind) {
    case BindingKind::Void: return "VoidType";
    case BindingKind::Integer: return "IntegerType";
    case BindingKind::Double: return "DoubleType";
    case BindingKind::Boolean: return "BooleanType";
    case BindingKind::String: return "StringType";
    case BindingKind::Secret: return "SecretType";
    case BindingKind::Blob: return "BlobType";
    case BindingKind::DateTime: return "DateTimeType";
    case BindingKind::Uri: return "UriType";
    case BindingKind::Enum: return "EnumType";
    case BindingKind::Id: return "IdType";
    case BindingKind::Opaque: return "OpaqueType";
    case BindingKind::Optional: return "OptionalType";
    case BindingKind::List: return "ListType";
    case BindingKind::Set: return "SetType";
    case BindingKind::Map: return "MapType";
    case BindingKind::Struct: return "StructType";
    case BindingKind::Error: return "ErrorType";
    case BindingKind::DynamicStruct: return "DynamicStructType";
    case BindingKind::AnyError: return "AnyErrorType";
    case BindingKind::Reference: return "ReferenceType";
  }
  return "";
}

// --- direct definitions ------------------------------------------------------

template <BindingKind K>
data::DataDefinitionPtr LeafType<K>::Definition() const {
  if constexpr (K == BindingKind::Void) {
    return data::NewVoidDefinition();
  } else if constexpr (K == BindingKind::Integer) {
    return data::NewIntegerDefinition();
  } else if constexpr (K == BindingKind::Double) {
    return data::NewDoubleDefinition();
  } else if constexpr (K == BindingKind::Boolean) {
    return data::NewBooleanDefinition();
  } else if constexpr (K == BindingKind::String || K == BindingKind::DateTime || K == BindingKind::Uri) {
    // Times and URIs share the string definition, so the definition alone cannot tell them from
    // plain text.
    return data::NewStringDefinition();
  } else if constexpr (K == BindingKind::Secret) {
    return data::NewSecretDefinition();
  } else if constexpr (K == BindingKind::Blob) {
    return data::NewBlobDefinition();
  } else if constexpr (K == BindingKind::Opaque) {
    return data::NewOpaqueDefinition();
  } else {
    // A LeafType of a kind that no branch above handles stops the build here instead of getting
    // another kind's definition.
    static_assert(K == BindingKind::AnyError);
    // The direct form names the error structure; the derivation of a
    // definition tree gives AnyErrorDefinition instead.
    return data::NewStructDefinition("Exception", data::DefinitionTable{});
  }
}

// Definition is defined in this source and not in the header, so each leaf kind must be
// instantiated here; other sources that use a kind left out would fail to link.
template class LeafType<BindingKind::Void>;
template class LeafType<BindingKind::Integer>;
template class LeafType<BindingKind::Double>;
template class LeafType<BindingKind::Boolean>;
template class LeafType<BindingKind::String>;
template class LeafType<BindingKind::Secret>;
template class LeafType<BindingKind::Blob>;
template class LeafType<BindingKind::DateTime>;
template class LeafType<BindingKind::Uri>;
template class LeafType<BindingKind::Opaque>;
template class LeafType<BindingKind::AnyError>;

data::DataDefinitionPtr IdType::Definition() const { return data::NewStringDefinition(); }
data::DataDefinitionPtr EnumType::Definition() const { return data::NewStringDefinition(); }

data::DataDefinitionPtr OptionalType::Definition() const {
  return data::NewOptionalDefinition(elementType_->Definition());
}

template <BindingKind K>
data::DataDefinitionPtr CollectionType<K>::Definition() const {
  return data::NewListDefinition(elementType_->Definition());
}

template class CollectionType<BindingKind::List>;
template class CollectionType<BindingKind::Set>;

data::DataDefinitionPtr NewMapEntryListDefinition(data::DataDefinitionPtr key, data::DataDefinitionPtr value) {
  // A map from strings to integers becomes a list of entries with a string "key" and an integer
  // "value". The visitor that derives definition trees calls this too, so both ways give maps the
  // same shape.
  data::DefinitionTable entry{{"key", std::move(key)}, {"value", std::move(value)}};
  return data::NewListDefinition(data::NewStructDefinition(std::string(data::kMapEntryName), std::move(entry)));
}

data::DataDefinitionPtr MapType::Definition() const {
  return NewMapEntryListDefinition(keyType_->Definition(), valueType_->Definition());
}

namespace {

data::DefinitionTable DirectFieldDefinitions(const BindingFieldTable& fields) {
  data::DefinitionTable table;
  for (const auto& [name, type] : fields) table.emplace(name, type->Definition());
  return table;
}

}  // namespace

data::DataDefinitionPtr StructType::Definition() const {
  return data::NewStructDefinition(Name(), DirectFieldDefinitions(Fields()));
}

data::DataDefinitionPtr ErrorType::Definition() const {
  return data::NewErrorDefinition(Name(), DirectFieldDefinitions(Fields()));
}

data::DataDefinitionPtr DynamicStructType::Definition() const {
  // This asks for a structure and no more: neither the type's field table nor its validator shows
  // in the definition.
  return data::NewDynamicStructDefinition({data::DataType::Structure});
}

data::DataDefinitionPtr ReferenceType::Definition() const {
  // The target is entered with no memory of the types already passed, so a structure whose field
  // refers back to it would return here without end. An unresolved target gives null, where the
  // visitor reports an error.
  const BindingTypePtr target = Resolve();
  return target ? target->Definition() : nullptr;
}

// --- accessors -----------------------------------------------------------------

BindingTypePtr FieldedType::Field(std::string_view wireName) const {
  auto it = fields_.find(wireName);
  return it == fields_.end() ? nullptr : it->second;
}

std::vector<std::string> FieldedType::FieldNames() const {
  std::vector<std::string> names;
  names.reserve(fields_.size());
  // The table is a sorted map, so the names come out in ascending order, not in the order of
  // declaration.
  for (const auto& entry : fields_) names.push_back(entry.first);
  return names;
}

FieldedType::~FieldedType() {
  // The type owns its plans, so references obtained from PlanFor end with it. The next pointer is
  // read before the delete because it is stored in the plan being freed.
  for (const FieldPlan* plan = plans_.load(std::memory_order_acquire); plan != nullptr;) {
    const FieldPlan* next = plan->next;
    delete plan;
    plan = next;
  }
}

// Plans are found by the address of `record` alone. `names` matters just when the plan is built,
// so a type must be used with the same table for a given record each time, and the record
// descriptor must outlive the type.
const FieldPlan& FieldedType::PlanFor(const NativeType& record, const CanonicalFieldTable& names) const {
  // Readers walk the published list without a lock; a plan, once in it, is
  // never changed or freed before the type.
  auto find = [&]() -> const FieldPlan* {
    // The acquire load pairs with the release store below, so a reader that sees a plan also sees
    // all its steps.
    for (const FieldPlan* plan = plans_.load(std::memory_order_acquire); plan != nullptr; plan = plan->next) {
      if (plan->record == &record) return plan;
    }
    return nullptr;
  };
  if (const FieldPlan* plan = find()) return *plan;
  // One mutex serves all fielded types, so first uses of unrelated types may wait for each other.
  // It is not recursive: nothing called while it is held may come back to PlanFor.
  static std::mutex building;
  const std::lock_guard lock(building);
  // Another thread may have published this plan while we waited for the lock. Without the second
  // look the record would get two plans.
  if (const FieldPlan* plan = find()) return *plan;
  // The new plan goes in front: with A in the list, adding B gives B, then A. A relaxed load is
  // enough, since the list is changed under this lock.
  auto* plan = new FieldPlan{&record, {}, plans_.load(std::memory_order_relaxed)};
  plan->steps.reserve(fields_.size());
  for (const auto& [wireName, fieldType] : fields_) {
    // The step borrows the name and type from fields_, which stays unchanged for the life of the
    // type. A field that `names` does not map keeps its step as Missing with a null member, so
    // three fields always give three steps.
    FieldStep step{&wireName, fieldType.get(), MemberLookup::Missing, nullptr};
    if (auto name = names.find(wireName); name != names.end())
      step.lookup = record.LookupMember(name->second, &step.member);
    plan->steps.push_back(step);
  }
  // This comes last, because from here on other threads can walk the plan without the lock.
  // Publishing earlier would show them a half-filled list of steps.
  plans_.store(plan, std::memory_order_release);
  return *plan;
}

namespace {

// An empty string stands for a wire name that has no mapping, so callers need no separate check
// for presence.
std::string Lookup(const CanonicalFieldTable& table, std::string_view wireName) {
  auto it = table.find(wireName);
  return it == table.end() ? std::string() : it->second;
}

}  // namespace

std::string StructType::CanonicalField(std::string_view wireName) const { return Lookup(canonicalFieldMap_, wireName); }

std::string ErrorType::CanonicalField(std::string_view wireName) const { return Lookup(canonicalFieldMap_, wireName); }

l10n::ErrorList StructType::Validate(const std::shared_ptr<data::StructValue>& value) const {
  // Validators run in list order and the first failure ends the run: if the second of three
  // reports errors, the third is not asked. Null entries are skipped.
  for (const auto& validator : validators_) {
    if (!validator) continue;
    l10n::ErrorList errors = validator->Validate(value);
    if (!errors.empty()) return errors;
  }
  return {};
}

l10n::ErrorList DynamicStructType::Validate(const std::shared_ptr<data::StructValue>& value) const {
  return validator_ ? validator_->Validate(value) : l10n::ErrorList{};
}

// --- constructors --------------------------------------------------------------

BindingTypePtr NewVoidType() { return std::make_shared<VoidType>(); }
BindingTypePtr NewIntegerType() { return std::make_shared<IntegerType>(); }
BindingTypePtr NewDoubleType() { return std::make_shared<DoubleType>(); }
BindingTypePtr NewBooleanType() { return std::make_shared<BooleanType>(); }
BindingTypePtr NewStringType() { return std::make_shared<StringType>(); }
BindingTypePtr NewSecretType() { return std::make_shared<SecretType>(); }
BindingTypePtr NewBlobType() { return std::make_shared<BlobType>(); }
BindingTypePtr NewDateTimeType() { return std::make_shared<DateTimeType>(); }
BindingTypePtr NewUriType() { return std::make_shared<UriType>(); }
BindingTypePtr NewOpaqueType() { return std::make_shared<OpaqueType>(); }
BindingTypePtr NewAnyErrorType() { return std::make_shared<AnyErrorType>(); }

BindingTypePtr NewIdType(std::vector<std::string> resourceTypes, std::string resourceTypeHolder) {
  return std::make_shared<IdType>(std::move(resourceTypes), std::move(resourceTypeHolder));
}

// The native type pointer, here and in the factories below, is kept as given and not owned, so the
// descriptor must outlive the binding type.
BindingTypePtr NewEnumType(std::string name, const NativeType* bindingStruct) {
  return std::make_shared<EnumType>(std::move(name), bindingStruct);
}

BindingTypePtr NewOptionalType(BindingTypePtr elementType) {
  return std::make_shared<OptionalType>(std::move(elementType));
}

BindingTypePtr NewListType(BindingTypePtr elementType, const NativeType* bindingStruct) {
  return std::make_shared<ListType>(std::move(elementType), bindingStruct);
}

BindingTypePtr NewSetType(BindingTypePtr elementType, const NativeType* bindingStruct) {
  return std::make_shared<SetType>(std::move(elementType), bindingStruct);
}

BindingTypePtr NewMapType(BindingTypePtr keyType, BindingTypePtr valueType, const NativeType* bindingStruct) {
  return std::make_shared<MapType>(std::move(keyType), std::move(valueType), bindingStruct);
}

StructTypePtr NewStructType(std::string name, BindingFieldTable fields, const NativeType* bindingStruct,
                            CanonicalFieldTable canonicalFieldMap, std::vector<ValidatorPtr> validators) {
  return std::make_shared<StructType>(std::move(name), std::move(fields), bindingStruct, std::move(canonicalFieldMap),
                                      std::move(validators));
}

ErrorTypePtr NewErrorType(std::string name, BindingFieldTable fields, const NativeType* bindingStruct,
                          CanonicalFieldTable canonicalFieldMap) {
  return std::make_shared<ErrorType>(std::move(name), std::move(fields), bindingStruct, std::move(canonicalFieldMap));
}

// The function is not called here but at each Resolve, and its result is not kept. It may
// therefore name a type that does not exist yet, provided that it can deliver it by the first use.
BindingTypePtr NewReferenceType(ReferenceType::Fn fn) { return std::make_shared<ReferenceType>(std::move(fn)); }

BindingTypePtr NewDynamicStructType(std::vector<BindingTypePtr> hasFieldsOfTypes, std::string mode) {
  auto validator = std::make_shared<HasFieldsOfValidator>(std::move(hasFieldsOfTypes), std::move(mode));
  // The native side is the structure value itself, held by shared pointer, and not a record with
  // members. With the empty field table, Field gives null for any name, and checking is left to
  // the validator.
  return std::make_shared<DynamicStructType>(std::string(kDynamicStructName), BindingFieldTable{},
                                             &NativeTypeOf<std::shared_ptr<data::StructValue>>(), std::move(validator));
}

}  // namespace plix::bindings
