#pragma once

// What an operation takes, gives and may fail with.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/identifiers.hpp"
#include "runtime/data/data_definition.hpp"
#include "runtime/data/struct_definition.hpp"

namespace plix::core {

using ErrorDefinitionPtr = std::shared_ptr<data::ErrorDefinition>;

class MethodDefinition {
 public:
  // The empty definition: no identifier, definitions or errors.
  MethodDefinition() = default;
  MethodDefinition(MethodIdentifier id, data::DataDefinitionPtr input, data::DataDefinitionPtr output,
                   std::vector<ErrorDefinitionPtr> errorDefinitions);

  const MethodIdentifier& Identifier() const { return id_; }
  // The input is a structure definition named "operation-input".
  const data::DataDefinitionPtr& InputDefinition() const { return input_; }
  const data::DataDefinitionPtr& OutputDefinition() const { return output_; }
  const std::vector<ErrorDefinitionPtr>& ErrorDefinitions() const { return errorDefinitionList_; }
  // The error definition of that name, or an empty one when absent.
  ErrorDefinitionPtr ErrorDefinition(const std::string& name) const;
  bool HasErrorDefinition(const std::string& name) const { return errorDefinitionMap_.contains(name); }

  // "Name: <qualified name>Input: <input>Output: <output>Error: <name>..."
  // with each part present only when there is something to print.
  std::string String() const;

 private:
  MethodIdentifier id_;
  data::DataDefinitionPtr input_;
  data::DataDefinitionPtr output_;
  std::vector<ErrorDefinitionPtr> errorDefinitionList_;
  std::map<std::string, ErrorDefinitionPtr> errorDefinitionMap_;
};

// A missing input or output definition is logged and gives the empty
// definition. A later error of a repeated name replaces the earlier one in
// the name table.
MethodDefinition NewMethodDefinition(MethodIdentifier id, data::DataDefinitionPtr input, data::DataDefinitionPtr output,
                                     std::vector<ErrorDefinitionPtr> errorDefinitions = {});

}  // namespace plix::core
