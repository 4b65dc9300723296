#pragma once

// Accepts a structure value when it converts to every referenced record.

#include <string>
#include <vector>

#include "runtime/bindings/binding_types.hpp"

namespace plix::bindings {

class HasFieldsOfValidator final : public Validator {
 public:
  // hasFieldsOfTypes: reference types of the records; mode: the converter
  // mode the conversions run in.
  HasFieldsOfValidator(std::vector<BindingTypePtr> hasFieldsOfTypes, std::string mode)
      : hasFieldsOfTypes_(std::move(hasFieldsOfTypes)), mode_(std::move(mode)) {}

  // Every referenced record is tried; each failing one adds its conversion
  // errors and "plix.data.structure.dynamic.invalid" naming it.
  l10n::ErrorList Validate(const std::shared_ptr<data::StructValue>& value) const override;

  const std::vector<BindingTypePtr>& HasFieldsOfTypes() const { return hasFieldsOfTypes_; }
  const std::string& Mode() const { return mode_; }

 private:
  std::vector<BindingTypePtr> hasFieldsOfTypes_;
  std::string mode_;
};

}  // namespace plix::bindings
