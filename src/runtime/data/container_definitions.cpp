/*
 * Completes and checks optional and list values by handing what they hold to the one element
 * definition each keeps. CompleteValue reports nothing and passes over a value of another kind, so
 * a mismatch shows up only in Validate. There the casts rely on CheckKind having found no error. A
 * null element definition skips the inner step in both.
 */
#include "runtime/data/container_definitions.hpp"

#include "runtime/data/struct_value.hpp"
#include "runtime/l10n/runtime_error.hpp"

namespace plix::data {

void OptionalDefinition::CompleteValue(const DataValuePtr& value) const {
  auto optional = As<OptionalValue>(value);
  if (optional && optional->IsSet() && elementType_) elementType_->CompleteValue(optional->Value());
}

l10n::ErrorList OptionalDefinition::Validate(const DataValuePtr& value) const {
  auto errors = CheckKind(DataType::Optional, value);
  if (!errors.empty()) return errors;
  auto optional = As<OptionalValue>(value);
  // An unset optional fits whatever its element definition is.
  if (!optional->IsSet() || !elementType_) return {};
  return elementType_->Validate(optional->Value());
}

void ListDefinition::CompleteValue(const DataValuePtr& value) const {
  auto list = As<ListValue>(value);
  if (!list || !elementType_) return;
  for (const auto& element : list->List()) elementType_->CompleteValue(element);
}

l10n::ErrorList ListDefinition::Validate(const DataValuePtr& value) const {
  // In REST mode a map travels as a structure where a list is expected.
  if (value && value->Type() == DataType::Structure) return {};
  auto errors = CheckKind(DataType::List, value);
  // On a wrong kind the cast below would give null, so the elements must not be read.
  if (!errors.empty() || !elementType_) return errors;
  // Every element is visited, so all bad elements are reported.
  const auto& elements = As<ListValue>(value)->List();
  for (std::size_t index = 0; index < elements.size(); ++index) {
    auto elementErrors = elementType_->Validate(elements[index]);
    if (elementErrors.empty()) continue;
    errors.insert(errors.end(), elementErrors.begin(), elementErrors.end());
    // Pushed after the element's own errors to keep the innermost first: a bad third element gives
    // its errors, then an entry with index "2".
    errors.push_back(
        l10n::NewRuntimeError("plix.data.list.invalid.entry",
                              {{"value", std::string(TypeNameOf(elements[index]))}, {"index", std::to_string(index)}}));
  }
  return errors;
}

std::shared_ptr<OptionalDefinition> NewOptionalDefinition(DataDefinitionPtr elementType) {
  return std::make_shared<OptionalDefinition>(std::move(elementType));
}

std::shared_ptr<ListDefinition> NewListDefinition(DataDefinitionPtr elementType) {
  return std::make_shared<ListDefinition>(std::move(elementType));
}

}  // namespace plix::data
