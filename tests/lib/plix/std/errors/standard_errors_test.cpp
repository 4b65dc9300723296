// The typed standard error records: binding types, error texts and the
// conversion from standard error values.

#include <gtest/gtest.h>

#include <functional>

#include "lib/plix/std/errors/error_detail.hpp"
#include "lib/plix/std/errors/standard_errors.hpp"
#include "runtime/bindings/has_fields_of_validator.hpp"
#include "runtime/bindings/std_error_values.hpp"
#include "runtime/data/data_values.hpp"
#include "runtime/l10n/runtime_error.hpp"

namespace plix::stderrors {
namespace {

// Turns standard error values built from runtime messages into typed records and back, then checks
// the text shown to a user from a record's messages and data. The first two tests walk the
// kRecords table, so a row added there gets both the round trip and the shape checks. The later
// tests build their own values or records for the optional challenge field, failed conversions and
// the detail text. This constant converter is the only object they share that does the converting,
// and no test depends on another having run.
const bindings::TypeConverter kConverter(true, "REST");

// Holds the function that returns the binding type, not the type itself, so filling the table
// during static initialization calls none of them.
struct RecordCase {
  std::string identifier;
  std::function<bindings::ErrorTypePtr()> bindingType;
};

const RecordCase kRecords[] = {
    {"com.zandor.plix.std.errors.internal_server_error", InternalServerErrorBindingType},
    {"com.zandor.plix.std.errors.invalid_argument", InvalidArgumentBindingType},
    {"com.zandor.plix.std.errors.invalid_request", InvalidRequestBindingType},
    {"com.zandor.plix.std.errors.not_found", NotFoundBindingType},
    {"com.zandor.plix.std.errors.operation_not_found", OperationNotFoundBindingType},
    {"com.zandor.plix.std.errors.service_unavailable", ServiceUnavailableBindingType},
    {"com.zandor.plix.std.errors.timed_out", TimedOutBindingType},
    {"com.zandor.plix.std.errors.unauthenticated", UnauthenticatedBindingType},
    {"com.zandor.plix.std.errors.unauthorized", UnauthorizedBindingType},
    {"com.zandor.plix.std.errors.unexpected_input", UnexpectedInputBindingType},
};

TEST(StandardErrorRecords, ValuesFromRuntimeErrorsConvertToTheirRecords) {
  // One message with the argument "boom" is enough to follow all three parts across: the id, the
  // argument list and the finished default text checked below.
  const l10n::ErrorList messages{l10n::NewRuntimeError("plix.protocol.client.request.error", {{"errMsg", "boom"}})};
  for (const RecordCase& c : kRecords) {
    SCOPED_TRACE(c.identifier);
    auto definition = bindings::StdErrorDefinition(c.identifier);
    ASSERT_TRUE(definition);
    auto value = bindings::CreateErrorValueFromMessages(*definition, messages);
    // The field is optional in the binding type, hence the wrapping. Neither the name "any" nor
    // the field x is declared by a record, which shows that data takes a structure it knows
    // nothing about.
    value->SetField("data", data::NewOptionalValue(data::NewStructValue("any", {{"x", data::NewIntegerValue(1)}})));

    auto record = ConvertToStandardError(kConverter, value, c.bindingType());
    ASSERT_TRUE(record) << record.error().front().Text();
    EXPECT_EQ((*record)->Text(), c.identifier) << "the error text is the identifier, not the message";
    ASSERT_EQ((*record)->Messages.size(), 1u);
    EXPECT_EQ((*record)->Messages[0].Id, "plix.protocol.client.request.error");
    EXPECT_EQ((*record)->Messages[0].Args, (std::vector<std::string>{"boom"}));
    EXPECT_EQ((*record)->Messages[0].DefaultMessage, "Error completing client request 'boom'");
    ASSERT_TRUE((*record)->Data) << "a structure with any fields is accepted";
    EXPECT_TRUE((*record)->Data->HasField("x"));
    // The test sets only data, so the error type has to come from the value's creation or the
    // conversion.
    ASSERT_TRUE((*record)->ErrorType);
    EXPECT_TRUE((*record)->ErrorType->IsKnown());

    // And back: the record converts to a value its definition accepts.
    auto again = kConverter.ConvertToPlix(
        bindings::NativeRef(*c.bindingType()->BindingStruct(), dynamic_cast<const void*>(record->get())),
        c.bindingType());
    // The dynamic_cast to const void* above gives the address of the complete record.
    // BindingStruct describes that whole object, whereas the pointer the conversion returned is to
    // a base, which may lie at another address inside it.
    ASSERT_TRUE(again) << again.error().front().Text();
    auto error = data::As<data::ErrorValue>(*again);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Name(), c.identifier);
    // The value is completed first and validated second, so the check covers the completed form.
    definition->CompleteValue(error);
    EXPECT_TRUE(definition->Validate(error).empty());
  }
}

TEST(StandardErrorRecords, BindingTypeShape) {
  for (const RecordCase& c : kRecords) {
    SCOPED_TRACE(c.identifier);
    auto type = c.bindingType();
    EXPECT_EQ(type->Name(), c.identifier);
    const bool unauthenticated = c.identifier == Unauthenticated::kIdentifier;
    // Vectors compare in order, so the names must come back sorted as listed here. Only the
    // unauthenticated record has a fourth field, challenge, which sorts to the front.
    std::vector<std::string> fields{"data", "error_type", "messages"};
    if (unauthenticated) fields = {"challenge", "data", "error_type", "messages"};
    EXPECT_EQ(type->FieldNames(), fields);
    EXPECT_EQ(type->CanonicalField("error_type"), "ErrorType");

    auto messages = type->Field("messages")->As<bindings::ListType>();
    ASSERT_TRUE(messages);
    // The list names its element type through a reference, which must be resolved before the
    // structure's name can be read.
    auto reference = messages->ElementType()->As<bindings::ReferenceType>();
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference->Resolve()->As<bindings::StructType>()->Name(), "com.zandor.plix.std.localizable_message");

    const bindings::BindingTypePtr data = type->Field("data")->As<bindings::OptionalType>()->ElementType();
    const auto* dynamic = data->As<bindings::DynamicStructType>();
    ASSERT_TRUE(dynamic);
    EXPECT_EQ(dynamic->Name(), "zandor.plix.dynamic_struct");
    // The cast gives null if the validator is of another class, so the assertion must precede the
    // two reads from it.
    auto validator = std::dynamic_pointer_cast<const bindings::HasFieldsOfValidator>(dynamic->GetValidator());
    ASSERT_TRUE(validator);
    EXPECT_EQ(validator->Mode(), "JSONRPC");
    // No required types are listed, in keeping with the round trip test, where a structure holding
    // just x is accepted.
    EXPECT_TRUE(validator->HasFieldsOfTypes().empty());

    const bindings::BindingTypePtr errorType = type->Field("error_type")->As<bindings::OptionalType>()->ElementType();
    ASSERT_TRUE(errorType->As<bindings::EnumType>());
    EXPECT_EQ(errorType->As<bindings::EnumType>()->Name(), "com.zandor.plix.std.errors.error.type");
  }
}

TEST(StandardErrorRecords, UnauthenticatedChallenge) {
  auto value = bindings::CreateErrorValueFromMessages(
      *bindings::StdErrorDefinition("com.zandor.plix.std.errors.unauthenticated"), l10n::ErrorList{});
  // Converts to the concrete record, because Challenge belongs to Unauthenticated and could not be
  // read through the common base that ConvertToStandardError gives.
  auto without = kConverter.ConvertToNative<Unauthenticated>(value, UnauthenticatedBindingType());
  ASSERT_TRUE(without) << without.error().front().Text();
  EXPECT_FALSE(without->Challenge);
  EXPECT_EQ(without->ErrorType, "UNAUTHENTICATED");

  // Changes the same value and converts it again, so the challenge field is the only difference
  // between the two results.
  value->SetField("challenge", data::NewOptionalValue(data::NewStringValue("Bearer")));
  auto with = kConverter.ConvertToNative<Unauthenticated>(value, UnauthenticatedBindingType());
  ASSERT_TRUE(with);
  EXPECT_EQ(with->Challenge, "Bearer");
}

TEST(StandardErrorRecords, ConversionFailures) {
  auto value = bindings::CreateErrorValueFromMessages(
      *bindings::StdErrorDefinition("com.zandor.plix.std.errors.concurrent_change"), l10n::ErrorList{});
  // The value itself is sound at this point, which leaves the null binding type as the one cause
  // of failure.
  auto noType = ConvertToStandardError(kConverter, value, nullptr);
  ASSERT_FALSE(noType);
  ASSERT_EQ(noType.error().size(), 1u);
  EXPECT_EQ(noType.error()[0].ID(), "plix.bindings.typeconverter.nil.type");

  // A plain structure is refused for its kind, and the error's arguments name the kind that was
  // expected.
  auto notAnError = ConvertToStandardError(kConverter, data::NewStructValue("s"), NotFoundBindingType());
  ASSERT_FALSE(notAnError);
  EXPECT_EQ(notAnError.error()[0].Args().at("expectedType"), "ErrorValue");

  // A "data" field that is not a structure.
  value->SetField("data", data::NewOptionalValue(data::NewStringValue("text")));
  auto badData = ConvertToStandardError(kConverter, value, NotFoundBindingType());
  ASSERT_FALSE(badData);
  // Looks at the last error only: the report about the field closes the list, and whatever
  // precedes it is left open.
  EXPECT_EQ(badData.error().back().ID(), "plix.bindings.typeconverter.struct.field.invalid");
}

// What a user reads of an error: the identifier, then the runtime's
// messages and the service's "error_messages" in brackets, each printable
// and bounded.
TEST(StandardErrorDetail, TextWithDetail) {
  // Args stays empty, so the expected texts can come only from DefaultMessage.
  auto message = [](std::string id, std::string text) {
    LocalizableMessage m;
    m.Id = std::move(id);
    m.DefaultMessage = std::move(text);
    return m;
  };
  // Each body built here also carries a status of 400, and none of the expected texts shows it:
  // only the messages are quoted.
  auto body = [](data::DataValuePtr messages) {
    return data::NewStructValue("body",
                                {{"error_messages", std::move(messages)}, {"status", data::NewIntegerValue(400)}});
  };
  auto texts = [](std::vector<std::string> items) {
    auto list = data::NewListValue();
    for (auto& item : items) list->Add(data::NewStringValue(std::move(item)));
    return list;
  };
  const std::string id = "com.zandor.plix.std.errors.invalid_request";
  struct Case {
    const char* name;
    std::vector<LocalizableMessage> messages;
    std::shared_ptr<data::StructValue> data;
    std::string expected;
  };
  // In the repeated-text case the second message is not equal to the first but contained in it,
  // and is still dropped. The newline and the escape character each turn into the three bytes EF
  // BF BD, while the printable "[31m" stays. That literal is split before "break" because the
  // letter b would otherwise be read as another hex digit of \xBD. Six texts print as four and "(2
  // more)".
  const Case cases[] = {
      {"nothing more to say", {}, nullptr, id},
      {"the service's words",
       {},
       body(texts({"sddc_config.num_hosts must be from 1 to 16"})),
       id + " [sddc_config.num_hosts must be from 1 to 16]"},
      {"several of them", {}, body(texts({"a", "b"})), id + " [a; b]"},
      {"a single text instead of a list", {}, body(data::NewStringValue("only one")), id + " [only one]"},
      {"a body with \"message\" only",
       {},
       data::NewStructValue("body", {{"message", data::NewStringValue("gone")}}),
       id + " [gone]"},
      {"a body without messages", {}, data::NewStructValue("body", {{"status", data::NewIntegerValue(400)}}), id},
      {"the runtime's words, a text said twice once",
       {message("plix.protocol.client.request.error", "Error completing client request 'GET \"u\": refused'"),
        message("plix.protocol.client.transport.refused", "GET \"u\": refused")},
       nullptr,
       id + " [Error completing client request 'GET \"u\": refused']"},
      {"control characters",
       {},
       body(texts({"line\nbreak\x1b[31m"})),
       id + " [line\xEF\xBF\xBD"
            "break\xEF\xBF\xBD[31m]"},
      {"at most four texts", {}, body(texts({"1", "2", "3", "4", "5", "6"})), id + " [1; 2; 3; 4 (2 more)]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InvalidRequest record;
    record.Messages = c.messages;
    record.Data = c.data;
    EXPECT_EQ(TextWithDetail(record), c.expected);
  }

  // A long text is cut with its length named, so no reply makes a message
  // of unbounded size.
  InvalidRequest huge;
  huge.Data = body(texts({std::string(100000, 'x')}));
  const std::string text = TextWithDetail(huge);
  // The bound is on the whole result, identifier and length note included, for an input of 100000
  // bytes.
  EXPECT_LT(text.size(), 400u);
  EXPECT_NE(text.find("(100000 bytes)"), std::string::npos) << text;
}

TEST(StandardErrorDetail, AnErrorWithoutARecordKeepsWhatItSaid) {
  auto value = bindings::CreateErrorValueFromMessages(
      *bindings::StdErrorDefinition("com.zandor.plix.std.errors.concurrent_change"),
      l10n::ErrorList{l10n::NewRuntimeError("plix.server.unavailable", {})});
  // The lambda is called on the spot to build a list of one text inside the nested initializer.
  value->SetField("data", data::NewOptionalValue(data::NewStructValue("body", {{"error_messages", [] {
                                                                                  auto list = data::NewListValue();
                                                                                  list->Add(data::NewStringValue(
                                                                                      "changed meanwhile"));
                                                                                  return list;
                                                                                }()}})));
  // Built straight from the value, with no binding type and no converter, so it serves an
  // identifier that has no typed record at hand.
  const UntypedStandardError error(*value);
  EXPECT_EQ(error.Text(), "com.zandor.plix.std.errors.concurrent_change");
  ASSERT_EQ(error.Messages.size(), 1u);
  EXPECT_EQ(error.Messages[0].Id, "plix.server.unavailable");
  // The runtime's message comes first and the service's text second, in one pair of brackets.
  EXPECT_EQ(TextWithDetail(error),
            "com.zandor.plix.std.errors.concurrent_change [Service not available; changed meanwhile]");
}

}  // namespace
}  // namespace plix::stderrors
