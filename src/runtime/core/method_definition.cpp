/*
 * Describes an operation by its identifier, input and output definitions and possible errors.
 * NewMethodDefinition is the checked way in, as it refuses a missing input or output; the
 * constructor takes what it gets and indexes the errors by name for ErrorDefinition.
 */
#include "runtime/core/method_definition.hpp"

#include "runtime/log/logger.hpp"

namespace plix::core {

MethodDefinition::MethodDefinition(MethodIdentifier id, data::DataDefinitionPtr input, data::DataDefinitionPtr output,
                                   std::vector<ErrorDefinitionPtr> errorDefinitions)
    : id_(std::move(id)),
      input_(std::move(input)),
      output_(std::move(output)),
      errorDefinitionList_(std::move(errorDefinitions)) {
  for (const auto& error : errorDefinitionList_) {
    // Null entries stay in the list but are kept out of the map. When two errors share a name, the
    // later one wins the lookup.
    if (error) errorDefinitionMap_[error->Name()] = error;
  }
}

ErrorDefinitionPtr MethodDefinition::ErrorDefinition(const std::string& name) const {
  auto it = errorDefinitionMap_.find(name);
  // An unknown name yields a new empty definition, not null, so a null test does not detect it.
  return it == errorDefinitionMap_.end() ? std::make_shared<data::ErrorDefinition>() : it->second;
}

std::string MethodDefinition::String() const {
  std::string text;
  // Skipped when both names are empty, where the full name would be a lone ".".
  if (!id_.InterfaceName().empty() || !id_.Name().empty()) text += "Name: " + id_.FullyQualifiedName();
  if (input_) text += "Input: " + input_->String();
  if (output_) text += "Output: " + output_->String();
  for (const auto& error : errorDefinitionList_) {
    if (error) text += "Error: " + error->Name();
  }
  return text;
}

MethodDefinition NewMethodDefinition(MethodIdentifier id, data::DataDefinitionPtr input, data::DataDefinitionPtr output,
                                     std::vector<ErrorDefinitionPtr> errorDefinitions) {
  // The checks come before the moves below, so id still holds its name for the log. If both
  // definitions are missing, only the input is reported.
  if (!input) {
    log::RuntimeLogger().Errorf("Input data definition of the MethodIdentifier: %s is missing.",
                                id.FullyQualifiedName());
    return MethodDefinition();
  }
  if (!output) {
    log::RuntimeLogger().Errorf("Output data definition of the MethodIdentifier: %s is missing.",
                                id.FullyQualifiedName());
    return MethodDefinition();
  }
  return MethodDefinition(std::move(id), std::move(input), std::move(output), std::move(errorDefinitions));
}

}  // namespace plix::core
