#pragma once

// A reference to a structure definition by name, for recursive types. The
// target is held weakly: it is always a structure of the same definition
// tree (the one being referenced from inside), which that tree keeps alive;
// holding it strongly would make a recursive structure own itself.

#include <expected>
#include <memory>
#include <string>

#include "runtime/data/data_definition.hpp"
#include "runtime/l10n/plain_error.hpp"

namespace plix::data {

class StructDefinition;

class StructRefDefinition final : public DataDefinition {
 public:
  static constexpr DataType kType = DataType::StructureRef;
  explicit StructRefDefinition(std::string name, const std::shared_ptr<StructDefinition>& target = nullptr)
      : name_(std::move(name)), target_(target) {}

  void CompleteValue(const DataValuePtr& value) const override;
  std::string String() const override { return "STRUCTURE_REF"; }
  DataType Type() const override { return kType; }
  l10n::ErrorList Validate(const DataValuePtr& value) const override;

  const std::string& Name() const { return name_; }
  // The target, or null when unresolved (or no longer held by its tree).
  std::shared_ptr<StructDefinition> Target() const { return target_.lock(); }
  // Refuses a null definition, a second target and a definition of another name.
  std::expected<void, l10n::PlainError> SetTarget(const std::shared_ptr<StructDefinition>& definition);
  // Empty when resolved, else "plix.data.structref.not.resolved".
  l10n::ErrorList CheckResolved() const;

 private:
  l10n::Error NotResolved() const;

  std::string name_;
  std::weak_ptr<StructDefinition> target_;
};

std::shared_ptr<StructRefDefinition> NewStructRefDefinition(std::string name,
                                                            const std::shared_ptr<StructDefinition>& target = nullptr);

}  // namespace plix::data
