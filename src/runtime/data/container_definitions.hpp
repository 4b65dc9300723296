#pragma once

// Optional and list definitions: one element definition each.

#include <memory>
#include <string>

#include "runtime/data/data_definition.hpp"
#include "runtime/data/list_value.hpp"
#include "runtime/data/optional_value.hpp"

namespace plix::data {

class OptionalDefinition final : public DataDefinition {
 public:
  static constexpr DataType kType = DataType::Optional;
  explicit OptionalDefinition(DataDefinitionPtr elementType) : elementType_(std::move(elementType)) {}

  void CompleteValue(const DataValuePtr& value) const override;
  // Nothing reads the text of an optional definition; it is empty.
  std::string String() const override { return ""; }
  DataType Type() const override { return kType; }
  l10n::ErrorList Validate(const DataValuePtr& value) const override;

  const DataDefinitionPtr& ElementType() const { return elementType_; }
  // value may be null (an unset optional).
  std::shared_ptr<OptionalValue> NewValue(DataValuePtr value) const { return NewOptionalValue(std::move(value)); }

 private:
  DataDefinitionPtr elementType_;
};

class ListDefinition final : public DataDefinition {
 public:
  static constexpr DataType kType = DataType::List;
  explicit ListDefinition(DataDefinitionPtr elementType) : elementType_(std::move(elementType)) {}

  void CompleteValue(const DataValuePtr& value) const override;
  std::string String() const override { return "LIST"; }
  DataType Type() const override { return kType; }
  // A structure value passes unchecked (maps travel as structures).
  l10n::ErrorList Validate(const DataValuePtr& value) const override;

  const DataDefinitionPtr& ElementType() const { return elementType_; }
  std::shared_ptr<ListValue> NewValue() const { return NewListValue(); }

 private:
  DataDefinitionPtr elementType_;
};

std::shared_ptr<OptionalDefinition> NewOptionalDefinition(DataDefinitionPtr elementType);
std::shared_ptr<ListDefinition> NewListDefinition(DataDefinitionPtr elementType);

}  // namespace plix::data
