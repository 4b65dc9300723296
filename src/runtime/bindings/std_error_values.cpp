/*
 * Describes the standard errors as data definitions and builds error values of that form from
 * runtime messages. Definitions and error type names both come from kStandardErrors and are
 * gathered into tables at first use, which are then shared unchanged. CreateErrorValueFromMessages
 * turns messages into structures, and NewStdErrorValue places them in the same three fields that
 * CreateStdErrorDefinition declares, so those two must change together.
 */
#include "runtime/bindings/std_error_values.hpp"

#include "runtime/bindings/localizable_message.hpp"
#include "runtime/bindings/type_converter.hpp"
#include "runtime/data/data_definitions.hpp"
#include "runtime/data/data_values.hpp"
#include "runtime/log/logger.hpp"

namespace plix::bindings {

std::shared_ptr<data::StructDefinition> LocalizableMessageDefinition() {
  // The conversion runs once, and the result is shared by the messages field of each standard
  // error definition.
  static const std::shared_ptr<data::StructDefinition> definition = [] {
    const TypeConverter converter(true, "");
    auto derived = converter.ConvertToDataDefinition(LocalizableMessageType());
    auto structDefinition = derived ? data::AsDefinition<data::StructDefinition>(*derived) : nullptr;
    // A failed conversion and a definition of another kind both arrive here as null. The empty
    // definition spares callers a null check, but it is kept like a good one: the conversion is
    // not tried again.
    if (!structDefinition) {
      log::RuntimeLogger().Error("Error creating definition for LocalizableMessage");
      return std::make_shared<data::StructDefinition>();
    }
    return structDefinition;
  }();
  return definition;
}

std::shared_ptr<data::ErrorDefinition> CreateStdErrorDefinition(const std::string& name) {
  // Only messages is required; data and error_type may be absent.
  data::DefinitionTable fields{
      {"messages", data::NewListDefinition(LocalizableMessageDefinition())},
      {"data", data::NewOptionalDefinition(data::NewDynamicStructDefinition({data::DataType::Structure}))},
      {"error_type", data::NewOptionalDefinition(data::NewStringDefinition())},
  };
  return data::NewErrorDefinition(name, std::move(fields));
}

// The std::less<> comparator lets StdErrorDefinition search with a string_view without building a
// string first.
const std::map<std::string, std::shared_ptr<data::ErrorDefinition>, std::less<>>& StdErrorDefinitions() {
  static const auto table = [] {
    std::map<std::string, std::shared_ptr<data::ErrorDefinition>, std::less<>> built;
    for (const StandardErrorName& entry : kStandardErrors) {
      built.emplace(std::string(entry.name), CreateStdErrorDefinition(std::string(entry.name)));
    }
    return built;
  }();
  return table;
}

// Has the same keys as StdErrorDefinitions, since both walk the same list.
const std::map<std::string, std::string, std::less<>>& StdErrorTypeNames() {
  static const auto table = [] {
    std::map<std::string, std::string, std::less<>> built;
    for (const StandardErrorName& entry : kStandardErrors) {
      built.emplace(std::string(entry.name), std::string(entry.errorType));
    }
    return built;
  }();
  return table;
}

// Needs the exact name and gives null for an unknown one. The result is the table's own
// definition, not a copy, so a change to it would reach every user.
std::shared_ptr<data::ErrorDefinition> StdErrorDefinition(std::string_view name) {
  const auto& table = StdErrorDefinitions();
  auto it = table.find(name);
  return it == table.end() ? nullptr : it->second;
}

std::shared_ptr<data::StructValue> ConvertMessageToStructValue(const l10n::Error& runtimeError) {
  // Taking the name from the binding type keeps the value in step with the definition derived from
  // that same type.
  auto message = data::NewStructValue(LocalizableMessageType()->Name());
  message->SetField("id", data::NewStringValue(runtimeError.ID()));
  message->SetField("default_message", data::NewStringValue(runtimeError.Text()));
  auto args = data::NewListValue();
  // Only the argument values are passed on, in the order Args() yields them; an argument named
  // "host" with value "a1" becomes just "a1".
  for (const auto& [name, value] : runtimeError.Args()) args->Add(data::NewStringValue(value));
  message->SetField("args", std::move(args));
  // The optional fields are set to empty optionals rather than left out, so the structure carries
  // all its fields.
  message->SetField("localized", data::NewOptionalValue());
  message->SetField("params", data::NewOptionalValue());
  return message;
}

namespace {

std::shared_ptr<data::ErrorValue> NewStdErrorValue(const data::ErrorDefinition& errorDefinition,
                                                   std::shared_ptr<data::ListValue> messages) {
  auto value = data::NewErrorValue(errorDefinition.Name());
  value->SetField("messages", std::move(messages));
  value->SetField("data", data::NewOptionalValue());
  const auto& types = StdErrorTypeNames();
  auto type = types.find(errorDefinition.Name());
  // The type is looked up by the error's name. A name outside the standard table is no failure:
  // the field is still set, not left absent.
  value->SetField("error_type", data::NewOptionalValue(data::NewStringValue(type == types.end() ? "" : type->second)));
  return value;
}

}  // namespace

std::shared_ptr<data::ErrorValue> CreateErrorValueFromMessages(const data::ErrorDefinition& errorDefinition,
                                                               std::span<const ErrorMessage> messages) {
  auto list = data::NewListValue();
  // Messages that are not runtime errors are logged and skipped, so the list can be shorter than
  // the input: three messages with one plain error among them give two entries. The error value is
  // created even when none remain.
  for (const ErrorMessage& message : messages) {
    if (const auto* runtimeError = std::get_if<l10n::Error>(&message)) {
      list->Add(ConvertMessageToStructValue(*runtimeError));
    } else {
      log::RuntimeLogger().Errorf("Skipping a message of type %s: only runtime errors become messages",
                                  "l10n::PlainError");
    }
  }
  return NewStdErrorValue(errorDefinition, std::move(list));
}

std::shared_ptr<data::ErrorValue> CreateErrorValueFromMessages(const data::ErrorDefinition& errorDefinition,
                                                               const l10n::ErrorList& messages) {
  auto list = data::NewListValue();
  // This list holds runtime errors only, so nothing is skipped and each error gives one entry; an
  // empty list gives an empty messages field.
  for (const l10n::Error& message : messages) list->Add(ConvertMessageToStructValue(message));
  return NewStdErrorValue(errorDefinition, std::move(list));
}

}  // namespace plix::bindings
