#pragma once

// Binding types: descriptions of native types for the type converter. They
// tell which data value a native type becomes, how a record's fields are
// named on the wire and in the record, and which native type to create when
// a value comes back. Binding types are immutable and shared by reference.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/bindings/native_type.hpp"
#include "runtime/data/data_definition.hpp"
#include "runtime/data/struct_value.hpp"
#include "runtime/l10n/error.hpp"

namespace plix::bindings {

enum class BindingKind {
  Void,
  Integer,
  Double,
  Boolean,
  String,
  Secret,
  Blob,
  DateTime,
  Uri,
  Enum,
  Id,
  Opaque,
  Optional,
  List,
  Set,
  Map,
  Struct,
  Error,
  DynamicStruct,
  AnyError,
  Reference,
};

// The kind's type name, as in "IntegerType" (used in messages).
std::string_view BindingKindName(BindingKind kind);

class BindingType;
using BindingTypePtr = std::shared_ptr<const BindingType>;

class BindingTypeVisitor {
 public:
  virtual ~BindingTypeVisitor() = default;
  virtual l10n::ErrorList Visit(const BindingType& type) = 0;
};

// Checks a whole structure value after conversion.
class Validator {
 public:
  virtual ~Validator() = default;
  virtual l10n::ErrorList Validate(const std::shared_ptr<data::StructValue>& value) const = 0;
};
using ValidatorPtr = std::shared_ptr<const Validator>;

class BindingType {
 public:
  virtual ~BindingType() = default;

  BindingKind Kind() const { return kind_; }
  l10n::ErrorList Accept(BindingTypeVisitor& visitor) const { return visitor.Visit(*this); }
  // The direct definition. It does not terminate for recursive record
  // graphs; those go through TypeConverter::ConvertToDataDefinition.
  virtual data::DataDefinitionPtr Definition() const = 0;

  // This type as the binding type class T (checked by kind), or null.
  template <class T>
  const T* As() const {
    return kind_ == T::kKind ? static_cast<const T*>(this) : nullptr;
  }

 protected:
  explicit BindingType(BindingKind kind) : kind_(kind) {}

 private:
  BindingKind kind_;
};

// Kinds without fields.
template <BindingKind K>
class LeafType final : public BindingType {
 public:
  static constexpr BindingKind kKind = K;
  LeafType() : BindingType(K) {}
  data::DataDefinitionPtr Definition() const override;
};

using VoidType = LeafType<BindingKind::Void>;
using IntegerType = LeafType<BindingKind::Integer>;
using DoubleType = LeafType<BindingKind::Double>;
using BooleanType = LeafType<BindingKind::Boolean>;
using StringType = LeafType<BindingKind::String>;
using SecretType = LeafType<BindingKind::Secret>;
using BlobType = LeafType<BindingKind::Blob>;
using DateTimeType = LeafType<BindingKind::DateTime>;
using UriType = LeafType<BindingKind::Uri>;
using OpaqueType = LeafType<BindingKind::Opaque>;
using AnyErrorType = LeafType<BindingKind::AnyError>;

// A string identifier; both fields only describe it.
class IdType final : public BindingType {
 public:
  static constexpr BindingKind kKind = BindingKind::Id;
  IdType(std::vector<std::string> resourceTypes, std::string resourceTypeHolder)
      : BindingType(kKind),
        resourceTypes_(std::move(resourceTypes)),
        resourceTypeHolder_(std::move(resourceTypeHolder)) {}
  const std::vector<std::string>& ResourceTypes() const { return resourceTypes_; }
  const std::string& ResourceTypeHolder() const { return resourceTypeHolder_; }
  data::DataDefinitionPtr Definition() const override;

 private:
  std::vector<std::string> resourceTypes_;
  std::string resourceTypeHolder_;
};

class EnumType final : public BindingType {
 public:
  static constexpr BindingKind kKind = BindingKind::Enum;
  EnumType(std::string name, const NativeType* bindingStruct)
      : BindingType(kKind), name_(std::move(name)), bindingStruct_(bindingStruct) {}
  const std::string& Name() const { return name_; }
  const NativeType* BindingStruct() const { return bindingStruct_; }
  data::DataDefinitionPtr Definition() const override;

 private:
  std::string name_;
  const NativeType* bindingStruct_;
};

class OptionalType final : public BindingType {
 public:
  static constexpr BindingKind kKind = BindingKind::Optional;
  explicit OptionalType(BindingTypePtr elementType) : BindingType(kKind), elementType_(std::move(elementType)) {}
  const BindingTypePtr& ElementType() const { return elementType_; }
  data::DataDefinitionPtr Definition() const override;

 private:
  BindingTypePtr elementType_;
};

// Lists and sets: an element type and the native container.
template <BindingKind K>
class CollectionType final : public BindingType {
 public:
  static constexpr BindingKind kKind = K;
  CollectionType(BindingTypePtr elementType, const NativeType* bindingStruct)
      : BindingType(K), elementType_(std::move(elementType)), bindingStruct_(bindingStruct) {}
  const BindingTypePtr& ElementType() const { return elementType_; }
  const NativeType* BindingStruct() const { return bindingStruct_; }
  data::DataDefinitionPtr Definition() const override;

 private:
  BindingTypePtr elementType_;
  const NativeType* bindingStruct_;
};

using ListType = CollectionType<BindingKind::List>;
using SetType = CollectionType<BindingKind::Set>;

class MapType final : public BindingType {
 public:
  static constexpr BindingKind kKind = BindingKind::Map;
  MapType(BindingTypePtr keyType, BindingTypePtr valueType, const NativeType* bindingStruct)
      : BindingType(kKind),
        keyType_(std::move(keyType)),
        valueType_(std::move(valueType)),
        bindingStruct_(bindingStruct) {}
  const BindingTypePtr& KeyType() const { return keyType_; }
  const BindingTypePtr& ValueType() const { return valueType_; }
  const NativeType* BindingStruct() const { return bindingStruct_; }
  data::DataDefinitionPtr Definition() const override;

 private:
  BindingTypePtr keyType_;
  BindingTypePtr valueType_;
  const NativeType* bindingStruct_;
};

// Wire field name to binding type; wire field name to native member name.
using BindingFieldTable = std::map<std::string, BindingTypePtr, std::less<>>;
using CanonicalFieldTable = std::map<std::string, std::string, std::less<>>;

// One wire field of a fielded type as a conversion into a native record
// meets it: its binding type and the record member it fills (lookup Missing
// when the record has none, NotWritable for a const member).
struct FieldStep {
  const std::string* wireName;
  const BindingType* type;
  MemberLookup lookup;
  const NativeMember* member;
};

// The steps of all the type's fields, in the order of its field table, for
// one native record type.
struct FieldPlan {
  const NativeType* record;
  std::vector<FieldStep> steps;
  const FieldPlan* next;  // the plan for another record type, or null
};

// What structure, error and dynamic structure types share.
class FieldedType : public BindingType {
 public:
  ~FieldedType() override;
  FieldedType(const FieldedType&) = delete;
  FieldedType& operator=(const FieldedType&) = delete;

  const std::string& Name() const { return name_; }
  const NativeType* BindingStruct() const { return bindingStruct_; }
  const BindingFieldTable& Fields() const { return fields_; }
  // The field's binding type; null when absent.
  BindingTypePtr Field(std::string_view wireName) const;
  std::vector<std::string> FieldNames() const;

  // The field plan for converting into `record`, whose members the wire
  // names map to through `names`. Built on first use for each record type
  // and kept: the type is immutable, so every later conversion walks the
  // fields without looking a name up.
  const FieldPlan& PlanFor(const NativeType& record, const CanonicalFieldTable& names) const;

 protected:
  FieldedType(BindingKind kind, std::string name, BindingFieldTable fields, const NativeType* bindingStruct)
      : BindingType(kind), name_(std::move(name)), fields_(std::move(fields)), bindingStruct_(bindingStruct) {}

 private:
  std::string name_;
  BindingFieldTable fields_;
  const NativeType* bindingStruct_;
  mutable std::atomic<const FieldPlan*> plans_{nullptr};
};

class StructType final : public FieldedType {
 public:
  static constexpr BindingKind kKind = BindingKind::Struct;
  StructType(std::string name, BindingFieldTable fields, const NativeType* bindingStruct,
             CanonicalFieldTable canonicalFieldMap, std::vector<ValidatorPtr> validators = {})
      : FieldedType(kKind, std::move(name), std::move(fields), bindingStruct),
        canonicalFieldMap_(std::move(canonicalFieldMap)),
        validators_(std::move(validators)) {}

  const CanonicalFieldTable& CanonicalFieldMap() const { return canonicalFieldMap_; }
  // The native member name of a wire field; empty when absent.
  std::string CanonicalField(std::string_view wireName) const;
  const std::vector<ValidatorPtr>& Validators() const { return validators_; }
  // The errors of the first validator that reports any.
  l10n::ErrorList Validate(const std::shared_ptr<data::StructValue>& value) const;
  data::DataDefinitionPtr Definition() const override;

 private:
  CanonicalFieldTable canonicalFieldMap_;
  std::vector<ValidatorPtr> validators_;
};

class ErrorType final : public FieldedType {
 public:
  static constexpr BindingKind kKind = BindingKind::Error;
  ErrorType(std::string name, BindingFieldTable fields, const NativeType* bindingStruct,
            CanonicalFieldTable canonicalFieldMap)
      : FieldedType(kKind, std::move(name), std::move(fields), bindingStruct),
        canonicalFieldMap_(std::move(canonicalFieldMap)) {}

  const CanonicalFieldTable& CanonicalFieldMap() const { return canonicalFieldMap_; }
  std::string CanonicalField(std::string_view wireName) const;
  data::DataDefinitionPtr Definition() const override;

 private:
  CanonicalFieldTable canonicalFieldMap_;
};

class DynamicStructType final : public FieldedType {
 public:
  static constexpr BindingKind kKind = BindingKind::DynamicStruct;
  DynamicStructType(std::string name, BindingFieldTable fields, const NativeType* bindingStruct, ValidatorPtr validator)
      : FieldedType(kKind, std::move(name), std::move(fields), bindingStruct), validator_(std::move(validator)) {}

  const ValidatorPtr& GetValidator() const { return validator_; }
  // The validator's errors; none without a validator.
  l10n::ErrorList Validate(const std::shared_ptr<data::StructValue>& value) const;
  data::DataDefinitionPtr Definition() const override;

 private:
  ValidatorPtr validator_;
};

// Refers to a structure type through a function, so that records can refer
// to each other (and to themselves) without building types eagerly.
class ReferenceType final : public BindingType {
 public:
  static constexpr BindingKind kKind = BindingKind::Reference;
  using Fn = std::function<BindingTypePtr()>;
  explicit ReferenceType(Fn fn) : BindingType(kKind), fn_(std::move(fn)) {}
  BindingTypePtr Resolve() const { return fn_ ? fn_() : nullptr; }
  data::DataDefinitionPtr Definition() const override;

 private:
  Fn fn_;
};

using StructTypePtr = std::shared_ptr<const StructType>;
using ErrorTypePtr = std::shared_ptr<const ErrorType>;

// The name of the dynamic structure type NewDynamicStructType builds.
inline constexpr std::string_view kDynamicStructName = "zandor.plix.dynamic_struct";

BindingTypePtr NewVoidType();
BindingTypePtr NewIntegerType();
BindingTypePtr NewDoubleType();
BindingTypePtr NewBooleanType();
BindingTypePtr NewStringType();
BindingTypePtr NewSecretType();
BindingTypePtr NewBlobType();
BindingTypePtr NewDateTimeType();
BindingTypePtr NewUriType();
BindingTypePtr NewOpaqueType();
BindingTypePtr NewAnyErrorType();
BindingTypePtr NewIdType(std::vector<std::string> resourceTypes = {}, std::string resourceTypeHolder = {});
BindingTypePtr NewEnumType(std::string name, const NativeType* bindingStruct);
BindingTypePtr NewOptionalType(BindingTypePtr elementType);
BindingTypePtr NewListType(BindingTypePtr elementType, const NativeType* bindingStruct);
BindingTypePtr NewSetType(BindingTypePtr elementType, const NativeType* bindingStruct);
BindingTypePtr NewMapType(BindingTypePtr keyType, BindingTypePtr valueType, const NativeType* bindingStruct);
StructTypePtr NewStructType(std::string name, BindingFieldTable fields, const NativeType* bindingStruct,
                            CanonicalFieldTable canonicalFieldMap, std::vector<ValidatorPtr> validators = {});
ErrorTypePtr NewErrorType(std::string name, BindingFieldTable fields, const NativeType* bindingStruct,
                          CanonicalFieldTable canonicalFieldMap);
BindingTypePtr NewReferenceType(ReferenceType::Fn fn);
// A dynamic structure type named "zandor.plix.dynamic_struct" without fields
// whose validator is a HasFieldsOfValidator of the references and mode.
BindingTypePtr NewDynamicStructType(std::vector<BindingTypePtr> hasFieldsOfTypes, std::string mode);

// The definition of a map: a list of "map-entry" structures with the fields
// "key" and "value".
data::DataDefinitionPtr NewMapEntryListDefinition(data::DataDefinitionPtr key, data::DataDefinitionPtr value);

}  // namespace plix::bindings
