/*
 * Holds the kind check that simple definitions and the structure and error definitions build on,
 * the Validate methods that accept more than one kind or refuse only null, and the factories. An
 * empty error list means the value passed.
 */
#include "runtime/data/simple_definitions.hpp"

#include "runtime/l10n/runtime_error.hpp"

namespace plix::data {

// Returns an empty list on a match, otherwise one mismatch error naming both kinds, so callers can
// return the list as it is.
l10n::ErrorList CheckKind(DataType expected, const DataValuePtr& value) {
  const std::string_view actualName = TypeNameOf(value);
  const std::string_view expectedName = TypeName(expected);
  // By name, so a value whose code has no name never matches.
  if (!actualName.empty() && actualName == expectedName) return {};
  return {l10n::NewRuntimeError("plix.data.validate.mismatch", {{"actualType", std::string(actualName)},
                                                                {"expectedType", std::string(expectedName)}})};
}

l10n::ErrorList OpaqueDefinition::Validate(const DataValuePtr& value) const {
  // Null is the only value refused, with a key of its own rather than the kind mismatch.
  if (!value) return {l10n::NewRuntimeErrorNoParam("plix.data.opaque.definition.null.value")};
  return {};
}

l10n::ErrorList DynamicStructDefinition::Validate(const DataValuePtr& value) const {
  // A structure value reports Structure, not DynamicStructure, so CheckKind alone would refuse it.
  // Whatever is left, null included, goes to CheckKind, which words the mismatch with
  // DynamicStructure as the expected kind.
  if (value && value->Type() == DataType::Structure) return {};
  return CheckKind(DataType::DynamicStructure, value);
}

l10n::ErrorList AnyErrorDefinition::Validate(const DataValuePtr& value) const {
  // The same two steps for errors: Error passes directly, and the rest is compared with AnyError
  // by name.
  if (value && value->Type() == DataType::Error) return {};
  return CheckKind(DataType::AnyError, value);
}

// Each factory call makes a new definition; no instance is shared between callers.
std::shared_ptr<VoidDefinition> NewVoidDefinition() { return std::make_shared<VoidDefinition>(); }
std::shared_ptr<IntegerDefinition> NewIntegerDefinition() { return std::make_shared<IntegerDefinition>(); }
std::shared_ptr<DoubleDefinition> NewDoubleDefinition() { return std::make_shared<DoubleDefinition>(); }
std::shared_ptr<BooleanDefinition> NewBooleanDefinition() { return std::make_shared<BooleanDefinition>(); }
std::shared_ptr<StringDefinition> NewStringDefinition() { return std::make_shared<StringDefinition>(); }
std::shared_ptr<BlobDefinition> NewBlobDefinition() { return std::make_shared<BlobDefinition>(); }
std::shared_ptr<SecretDefinition> NewSecretDefinition() { return std::make_shared<SecretDefinition>(); }
std::shared_ptr<OpaqueDefinition> NewOpaqueDefinition() { return std::make_shared<OpaqueDefinition>(); }
std::shared_ptr<DynamicStructDefinition> NewDynamicStructDefinition(std::vector<DataType> validDataTypes) {
  return std::make_shared<DynamicStructDefinition>(std::move(validDataTypes));
}
std::shared_ptr<AnyErrorDefinition> NewAnyErrorDefinition() { return std::make_shared<AnyErrorDefinition>(); }

}  // namespace plix::data
