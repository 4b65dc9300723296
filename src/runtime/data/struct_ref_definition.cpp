/*
 * Stands for a structure definition known only by name, so a field table can mention a structure
 * before its definition exists. SetTarget supplies the definition later, and from then on
 * completing and validating are passed to it. Until then Validate and CheckResolved return the
 * not-resolved error, while CompleteValue leaves the value unchanged.
 */
#include "runtime/data/struct_ref_definition.hpp"

#include "runtime/data/struct_definition.hpp"
#include "runtime/l10n/runtime_error.hpp"

namespace plix::data {

l10n::Error StructRefDefinition::NotResolved() const {
  return l10n::NewRuntimeError("plix.data.structref.not.resolved", {{"referenceType", name_}});
}

void StructRefDefinition::CompleteValue(const DataValuePtr& value) const {
  if (auto target = Target()) {
    target->CompleteValue(value);
    return;
  }
  NotResolved();  // creating the runtime error logs it
}

l10n::ErrorList StructRefDefinition::Validate(const DataValuePtr& value) const {
  if (auto target = Target()) return target->Validate(value);
  return {NotResolved()};
}

// Binds the reference once: even the same definition given again is refused. The name must equal
// the referenced one exactly, and a refused call leaves the target as it was.
std::expected<void, l10n::PlainError> StructRefDefinition::SetTarget(
    const std::shared_ptr<StructDefinition>& definition) {
  if (!definition) return std::unexpected(l10n::PlainError("StructDefinition may not be nil"));
  if (Target()) return std::unexpected(l10n::PlainError("Structref already resolved"));
  if (definition->Name() != name_) return std::unexpected(l10n::PlainError("type mismatch"));
  target_ = definition;
  return {};
}

// Tests the reference without needing a value; an empty list means it is resolved.
l10n::ErrorList StructRefDefinition::CheckResolved() const {
  if (Target()) return {};
  return {NotResolved()};
}

std::shared_ptr<StructRefDefinition> NewStructRefDefinition(std::string name,
                                                            const std::shared_ptr<StructDefinition>& target) {
  return std::make_shared<StructRefDefinition>(std::move(name), target);
}

}  // namespace plix::data
