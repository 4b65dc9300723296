/*
 * Links structure references to their definitions in a second step, after collection. Look-up by
 * name happens only in ResolveReferences, so a reference may be added before its definition, but
 * each definition must be in place by that call.
 */
#include "runtime/data/reference_resolver.hpp"

#include "runtime/l10n/runtime_error.hpp"

namespace plix::data {

void ReferenceResolver::AddDefinition(const std::shared_ptr<StructDefinition>& definition) {
  if (definition) definitions_[definition->Name()] = definition;
}

void ReferenceResolver::AddReference(const std::shared_ptr<StructRefDefinition>& reference) {
  if (reference) references_.push_back(reference);
}

// An absent name gives a new empty definition that is not stored, so IsDefined stays false for it.
std::shared_ptr<StructDefinition> ReferenceResolver::Definition(const std::string& name) const {
  auto it = definitions_.find(name);
  return it == definitions_.end() ? std::make_shared<StructDefinition>() : it->second;
}

l10n::ErrorList ReferenceResolver::ResolveReferences() {
  for (const auto& reference : references_) {
    // Skipping resolved references lets the call be repeated after more are added.
    if (reference->Target()) continue;
    auto it = definitions_.find(reference->Name());
    if (it == definitions_.end()) {
      // References earlier in the list keep the targets they were given.
      return {
          l10n::NewRuntimeError("plix.data.structref.structure.not.defined", {{"referenceType", reference->Name()}})};
    }
    // The stored definition itself, not a copy: the reference sits inside
    // it, and the tree it belongs to keeps it alive.
    (void)reference->SetTarget(it->second);
  }
  return {};
}

std::unique_ptr<ReferenceResolver> NewReferenceResolver() { return std::make_unique<ReferenceResolver>(); }

}  // namespace plix::data
