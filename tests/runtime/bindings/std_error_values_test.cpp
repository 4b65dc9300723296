// Standard error definitions, their tables and error values built from
// runtime errors.

#include <gtest/gtest.h>

#include <cctype>

#include "runtime/bindings/localizable_message.hpp"
#include "runtime/bindings/std_error_values.hpp"
#include "runtime/bindings/type_converter.hpp"
#include "runtime/data/data_definitions.hpp"
#include "runtime/data/data_values.hpp"
#include "runtime/l10n/runtime_error.hpp"
#include "runtime/support/log_capture.hpp"

namespace plix::bindings {
namespace {

// The cast to unsigned char is needed because std::toupper has undefined behaviour for negative
// values, which a plain char can hold.
std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

TEST(StdErrorTables, HoldTheTwentyFiveStandardErrors) {
  const auto& definitions = StdErrorDefinitions();
  const auto& types = StdErrorTypeNames();
  // Sizes are checked against kStandardErrors rather than a literal number, so the list stays the
  // one place that sets the count. Equal sizes, together with the lookup by name in the loop, mean
  // both tables hold the same names.
  ASSERT_EQ(definitions.size(), kStandardErrors.size());
  ASSERT_EQ(types.size(), kStandardErrors.size());
  for (const auto& [name, definition] : definitions) {
    SCOPED_TRACE(name);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It has to stop the test on failure, because the substr below cuts off that many characters
    // without looking at them.
    ASSERT_EQ(name.rfind(kStdErrorPrefix, 0), 0u);
    // The error type is the identifier's last part in upper case.
    EXPECT_EQ(types.at(name), Upper(name.substr(kStdErrorPrefix.size())));
    EXPECT_EQ(definition->Name(), name);
    EXPECT_EQ(definition->FieldNames(), (std::vector<std::string>{"data", "error_type", "messages"}));
  }
  // Both sides are pointers, so this checks that the lookup hands out the table's own definition
  // and not an equal copy.
  EXPECT_EQ(StdErrorDefinition("com.zandor.plix.std.errors.not_found"),
            definitions.at("com.zandor.plix.std.errors.not_found"));
  // A name that is not in the table gives null, so callers have to check before they dereference,
  // as the tests below may skip only for names known to be there.
  EXPECT_EQ(StdErrorDefinition("com.zandor.plix.std.errors.nonexistent"), nullptr);
}

TEST(StdErrorDefinition, FieldsAndTheMessageDefinition) {
  auto definition = CreateStdErrorDefinition("com.zandor.plix.std.errors.not_found");
  // AsDefinition gives null when the definition is of another kind, so each result is asserted
  // before the next step goes through it.
  auto messages = data::AsDefinition<data::ListDefinition>(definition->Field("messages"));
  ASSERT_TRUE(messages);
  auto message = data::AsDefinition<data::StructDefinition>(messages->ElementType());
  ASSERT_TRUE(message);
  EXPECT_EQ(message->Name(), "com.zandor.plix.std.localizable_message");
  EXPECT_EQ(message->FieldNames(), (std::vector<std::string>{"args", "default_message", "id", "localized", "params"}));
  // data and error_type are optionals, whereas messages is a plain list. An error without messages
  // therefore carries an empty list, not an unset field.
  auto data = data::AsDefinition<data::OptionalDefinition>(definition->Field("data"));
  ASSERT_TRUE(data);
  EXPECT_EQ(data->ElementType()->Type(), data::DataType::DynamicStructure);
  auto errorType = data::AsDefinition<data::OptionalDefinition>(definition->Field("error_type"));
  ASSERT_TRUE(errorType);
  EXPECT_EQ(errorType->ElementType()->Type(), data::DataType::String);
}

TEST(CreateErrorValueFromMessages, WithoutMessages) {
  auto value =
      CreateErrorValueFromMessages(*StdErrorDefinition("com.zandor.plix.std.errors.not_found"), l10n::ErrorList{});
  EXPECT_EQ(value->Name(), "com.zandor.plix.std.errors.not_found");
  EXPECT_TRUE(data::As<data::ListValue>(*value->Field("messages"))->IsEmpty());
  EXPECT_FALSE(data::As<data::OptionalValue>(*value->Field("data"))->IsSet());
  // The error type is filled in from the definition's name even when there are no messages:
  // "not_found" gives "NOT_FOUND".
  EXPECT_EQ(data::As<data::OptionalValue>(*value->Field("error_type"))->String(), "NOT_FOUND");
  // The value fits the definition it was made from.
  EXPECT_TRUE(StdErrorDefinition("com.zandor.plix.std.errors.not_found")->Validate(value).empty());
}

TEST(CreateErrorValueFromMessages, OneStructurePerRuntimeError) {
  const l10n::Error runtimeError = l10n::NewRuntimeError("plix.data.structure.field.missing",
                                                         {{"fieldName", "org"}, {"structName", "operation-input"}});
  // Only the first entry can become a structure, since a plain error has no message id or
  // arguments to fill one with. Two messages go in and one comes out.
  const ErrorMessage messages[] = {runtimeError, l10n::PlainError("not a runtime error")};
  // The capture has to exist before the value is created, because the skipped message is logged
  // during that call.
  plix::testing::LogCapture log;
  auto value =
      CreateErrorValueFromMessages(*StdErrorDefinition("com.zandor.plix.std.errors.invalid_request"), messages);
  EXPECT_NE(log.Take().find("PlainError"), std::string::npos) << "the skipped message's type is logged";

  auto list = data::As<data::ListValue>(*value->Field("messages"));
  // Stops the test here if the size is wrong, as Get(0) below relies on there being an element.
  ASSERT_EQ(list->Size(), 1u);
  auto message = data::As<data::StructValue>(list->Get(0));
  EXPECT_EQ(message->Name(), "com.zandor.plix.std.localizable_message");
  EXPECT_EQ(message->String("id"), "plix.data.structure.field.missing");
  EXPECT_EQ(message->String("default_message"), "Field 'org' missing from structure 'operation-input'");
  // A multiset compares the arguments without regard to their order, yet still notices one that is
  // repeated or lost. The names fieldName and structName are gone by now: args holds the bare
  // values.
  std::multiset<std::string> args;
  for (const auto& arg : (*message->List("args"))->List()) args.insert(data::As<data::StringValue>(arg)->Value());
  EXPECT_EQ(args, (std::multiset<std::string>{"org", "operation-input"}));
  // Both optionals exist in the structure but are unset, so reading the field succeeds and only
  // IsSet is false.
  EXPECT_FALSE((*message->Optional("localized"))->IsSet());
  EXPECT_FALSE((*message->Optional("params"))->IsSet());
  EXPECT_TRUE(StdErrorDefinition("com.zandor.plix.std.errors.invalid_request")->Validate(value).empty());
}

// CreateStdErrorDefinition accepts a name that the table lacks. The value is still built, and its
// error_type reads as empty text instead of the call failing.
TEST(CreateErrorValueFromMessages, NameOutsideTheTableGivesEmptyErrorType) {
  auto value = CreateErrorValueFromMessages(*CreateStdErrorDefinition("com.zandor.other"), l10n::ErrorList{});
  EXPECT_EQ(data::As<data::OptionalValue>(*value->Field("error_type"))->String(), "");
}

TEST(LocalizableMessageTypes, NamesFieldsAndMembers) {
  struct Case {
    StructTypePtr type;
    std::string name;
    // The comparator is part of the map's type. It has to be the one CanonicalFieldMap uses, or
    // the two maps could not be compared with == below.
    std::map<std::string, std::string, std::less<>> members;
  };
  const Case cases[] = {
      {LocalizableMessageType(),
       "com.zandor.plix.std.localizable_message",
       {{"args", "Args"},
        {"default_message", "DefaultMessage"},
        {"id", "Id"},
        {"localized", "Localized"},
        {"params", "Params"}}},
      {LocalizationParamType(),
       "com.zandor.plix.std.localization_param",
       {{"d", "D"},
        {"dt", "Dt"},
        {"format", "Format"},
        {"i", "I"},
        {"l", "L"},
        {"precision", "Precision"},
        {"s", "S"}}},
      {NestedLocalizableMessageType(),
       "com.zandor.plix.std.nested_localizable_message",
       {{"id", "Id"}, {"params", "Params"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.type->Name(), c.name);
    EXPECT_EQ(c.type->CanonicalFieldMap(), c.members);
    EXPECT_TRUE(c.type->Validators().empty());
  }
  const StructTypePtr param = LocalizationParamType();
  // The enumeration sits inside an optional, so it takes two steps to reach, each checked before
  // the next.
  const BindingTypePtr optionalFormat = param->Field("format");
  ASSERT_TRUE(optionalFormat->As<OptionalType>());
  const auto* format = optionalFormat->As<OptionalType>()->ElementType()->As<EnumType>();
  ASSERT_TRUE(format);
  EXPECT_EQ(format->Name(), "com.zandor.plix.std.localization_param.date_time_format");
}

// The date lies two levels down: the outer message's parameter "p" holds a nested message, whose
// parameter "when" holds the date and its format. Both conversions have to follow that nesting to
// the end.
TEST(LocalizableMessageTypes, MessagesWithNestedParametersRoundTrip) {
  LocalizationParam when;
  // Midnight UTC on 2 January 2020; year / 1 / 2 reads as year, month, day.
  when.Dt = DateTime::Utc(std::chrono::sys_days(std::chrono::year(2020) / 1 / 2));
  when.Format = LocalizationParamDateTimeFormat("SHORT_DATE");
  LocalizationParam nested;
  // The nested message is held through a shared pointer, so a parameter can contain a message that
  // again contains parameters.
  nested.L = std::make_shared<NestedLocalizableMessage>(NestedLocalizableMessage{"inner.id", {{"when", when}}});
  // The values are given by position, so they depend on the order in which LocalizableMessage
  // declares its members.
  LocalizableMessage message{"outer.id", "text", {"a"}, {{"p", nested}}, "localized"};

  const TypeConverter converter(true, "REST");
  auto value = converter.ConvertToPlix(message, LocalizableMessageType());
  ASSERT_TRUE(value);
  // The value in between is checked against the definition too; otherwise two conversions with
  // matching mistakes could still round-trip.
  EXPECT_TRUE(LocalizableMessageDefinition()->Validate(*value).empty());
  auto back = converter.ConvertToNative<LocalizableMessage>(*value, LocalizableMessageType());
  ASSERT_TRUE(back);
  // The pointer is asserted before it is followed. Contents are compared below, not pointers,
  // because converting back makes a new nested message.
  ASSERT_TRUE(back->Params.at("p").L);
  const LocalizationParam& inner = back->Params.at("p").L->Params.at("when");
  EXPECT_EQ(inner.Dt, when.Dt);
  EXPECT_EQ(inner.Format, when.Format);
  EXPECT_EQ(back->Localized, "localized");
}

}  // namespace
}  // namespace plix::bindings
