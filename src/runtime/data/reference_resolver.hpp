#pragma once

// Collects the structure definitions and the unresolved structure
// references met while one definition tree is derived, then resolves them.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/data/struct_definition.hpp"
#include "runtime/data/struct_ref_definition.hpp"
#include "runtime/l10n/error.hpp"

namespace plix::data {

class ReferenceResolver {
 public:
  // Stores the definition under its name, replacing an earlier one.
  void AddDefinition(const std::shared_ptr<StructDefinition>& definition);
  void AddReference(const std::shared_ptr<StructRefDefinition>& reference);
  bool IsDefined(const std::string& name) const { return definitions_.contains(name); }
  // The stored definition, or an empty one when absent.
  std::shared_ptr<StructDefinition> Definition(const std::string& name) const;

  // Gives each unresolved reference, in order, the stored definition of its
  // name; the first name without a definition ends it with
  // "plix.data.structref.structure.not.defined".
  l10n::ErrorList ResolveReferences();

  const std::map<std::string, std::shared_ptr<StructDefinition>>& Definitions() const { return definitions_; }
  const std::vector<std::shared_ptr<StructRefDefinition>>& References() const { return references_; }

 private:
  std::map<std::string, std::shared_ptr<StructDefinition>> definitions_;
  std::vector<std::shared_ptr<StructRefDefinition>> references_;
};

std::unique_ptr<ReferenceResolver> NewReferenceResolver();

}  // namespace plix::data
