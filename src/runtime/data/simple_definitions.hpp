/*
 * Declares the definitions that need no other definition to do their work. Most take their
 * behaviour from one template, which compares the value's kind with a compile-time code; some of
 * those add a factory for matching values. The opaque, dynamic structure and any-error definitions
 * derive from DataDefinition directly because their checks accept more than a single kind. None of
 * them changes a value in CompleteValue.
 */
#pragma once

// Definitions without inner definitions.

#include <memory>
#include <string>
#include <vector>

#include "runtime/data/data_definition.hpp"
#include "runtime/data/scalar_values.hpp"

namespace plix::data {

// Definitions checked by the value's kind alone.
template <DataType Code>
class KindDefinition : public DataDefinition {
 public:
  // The same code Type() returns, readable from the class without an instance.
  static constexpr DataType kType = Code;
  // Completing a value means filling in absent optional fields, and a value of these kinds has no
  // fields to fill.
  void CompleteValue(const DataValuePtr&) const override {}
  std::string String() const override { return std::string(TypeName(Code)); }
  DataType Type() const override { return Code; }
  // Looks at the kind only, so the content of a value, such as the range of a number, is never a
  // reason to fail here.
  l10n::ErrorList Validate(const DataValuePtr& value) const override { return CheckKind(Code, value); }
};

// NewValue takes no argument, as a void value carries no data.
class VoidDefinition final : public KindDefinition<DataType::Void> {
 public:
  std::shared_ptr<VoidValue> NewValue() const { return NewVoidValue(); }
};

// Adds nothing to the template; unlike the string or blob definition it offers no NewValue.
class IntegerDefinition final : public KindDefinition<DataType::Integer> {};

class DoubleDefinition final : public KindDefinition<DataType::Double> {};

class BooleanDefinition final : public KindDefinition<DataType::Boolean> {
 public:
  std::shared_ptr<BooleanValue> NewValue(bool value) const { return NewBooleanValue(value); }
  // Any definition of kind Boolean is equal, since there is no name or field to compare; a null
  // pointer gives false.
  bool Equals(const DataDefinitionPtr& other) const { return other && other->Type() == DataType::Boolean; }
};

// NewValue takes its text by value and moves it on, so a caller that hands over a temporary avoids
// a copy.
class StringDefinition final : public KindDefinition<DataType::String> {
 public:
  std::shared_ptr<StringValue> NewValue(std::string value) const { return NewStringValue(std::move(value)); }
};

class BlobDefinition final : public KindDefinition<DataType::Blob> {
 public:
  std::shared_ptr<BlobValue> NewValue(Bytes value) const { return NewBlobValue(std::move(value)); }
};

// Kept apart from StringDefinition although both build from a std::string: the kinds differ, so
// CheckKind does not accept one for the other.
class SecretDefinition final : public KindDefinition<DataType::Secret> {
 public:
  std::shared_ptr<SecretValue> NewValue(std::string value) const { return NewSecretValue(std::move(value)); }
};

// Accepts any value except null in Validate; ValidInstanceOf is always true.
class OpaqueDefinition final : public DataDefinition {
 public:
  static constexpr DataType kType = DataType::Opaque;
  void CompleteValue(const DataValuePtr&) const override {}
  std::string String() const override { return "OPAQUE"; }
  DataType Type() const override { return kType; }
  // Null gets true here as well, so a caller that must refuse null has to use Validate.
  bool ValidInstanceOf(const DataValuePtr&) const override { return true; }
  l10n::ErrorList Validate(const DataValuePtr& value) const override;
};

// Accepts any structure value. validDataTypes is carried, not read.
class DynamicStructDefinition final : public DataDefinition {
 public:
  static constexpr DataType kType = DataType::DynamicStructure;
  explicit DynamicStructDefinition(std::vector<DataType> validDataTypes) : validDataTypes_(std::move(validDataTypes)) {}
  void CompleteValue(const DataValuePtr&) const override {}
  std::string String() const override { return "DYNAMIC_STRUCTURE"; }
  DataType Type() const override { return kType; }
  // Neither the structure's name nor its fields are examined, only its kind.
  l10n::ErrorList Validate(const DataValuePtr& value) const override;
  const std::vector<DataType>& ValidDataTypes() const { return validDataTypes_; }

 private:
  // Set once by the constructor and handed out by reference, which stays valid only as long as
  // this definition lives.
  std::vector<DataType> validDataTypes_;
};

// Accepts any error value.
class AnyErrorDefinition final : public DataDefinition {
 public:
  static constexpr DataType kType = DataType::AnyError;
  void CompleteValue(const DataValuePtr&) const override {}
  std::string String() const override { return "ANY_ERROR"; }
  DataType Type() const override { return kType; }
  // Passes an error value of any name, where ErrorDefinition insists on its own name and fields.
  l10n::ErrorList Validate(const DataValuePtr& value) const override;
};

// The factories return the concrete type, so NewValue and other members outside DataDefinition can
// be used without a cast.
std::shared_ptr<VoidDefinition> NewVoidDefinition();
std::shared_ptr<IntegerDefinition> NewIntegerDefinition();
std::shared_ptr<DoubleDefinition> NewDoubleDefinition();
std::shared_ptr<BooleanDefinition> NewBooleanDefinition();
std::shared_ptr<StringDefinition> NewStringDefinition();
std::shared_ptr<BlobDefinition> NewBlobDefinition();
std::shared_ptr<SecretDefinition> NewSecretDefinition();
std::shared_ptr<OpaqueDefinition> NewOpaqueDefinition();
std::shared_ptr<DynamicStructDefinition> NewDynamicStructDefinition(std::vector<DataType> validDataTypes);
std::shared_ptr<AnyErrorDefinition> NewAnyErrorDefinition();

}  // namespace plix::data
