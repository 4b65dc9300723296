#pragma once

// Derives the data definition tree of a binding type. A record met again
// while it is still being derived (a recursive record graph) becomes a
// structure reference; the references are resolved once the walk is done.

#include <set>
#include <string>

#include "runtime/bindings/binding_types.hpp"
#include "runtime/data/reference_resolver.hpp"

namespace plix::bindings {

class BindingTypeToDataDefinitionVisitor final : public BindingTypeVisitor {
 public:
  l10n::ErrorList Visit(const BindingType& type) override;

  // The definition of the last visited type.
  const data::DataDefinitionPtr& Result() const { return result_; }
  data::ReferenceResolver& Resolver() { return resolver_; }

 private:
  l10n::ErrorList Derive(const BindingType& type, data::DataDefinitionPtr& out);
  l10n::ErrorList DeriveFields(const FieldedType& type, data::DefinitionTable& out);
  l10n::ErrorList VisitStruct(const StructType& type);

  data::ReferenceResolver resolver_;
  std::set<std::string> seenStructures_;
  data::DataDefinitionPtr result_;
};

}  // namespace plix::bindings
