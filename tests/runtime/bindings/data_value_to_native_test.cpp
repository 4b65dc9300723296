// Data values to native values, in both modes, strict and permissive.

#include <gtest/gtest.h>

#include <thread>

#include "runtime/bindings/errors_to_error.hpp"
#include "runtime/bindings/test_records.hpp"
#include "runtime/bindings/type_converter.hpp"
#include "runtime/data/data_values.hpp"
#include "runtime/support/error_matchers.hpp"
#include "runtime/support/log_capture.hpp"

namespace plix::bindings {
namespace {

using namespace std::chrono;
using data::NewBooleanValue;
using data::NewIntegerValue;
using data::NewListValue;
using data::NewOptionalValue;
using data::NewStringValue;
using data::NewStructValue;
using plix::testing::ExpectErrors;
using testing::Colour;
using testing::Gadget;
using testing::Person;

// Checks how data values become native C++ values, using four shared converters that pair strict
// or permissive conversion with the REST or JSON-RPC form. A test builds a data value and a
// binding type, converts, and compares either the native result or the list of errors. In such a
// list the innermost cause comes first, followed by an error naming the field, key or index around
// it. Where leniency is to be reported, a log capture is opened before the conversion and read
// right after it.
const TypeConverter kRest(false, "REST");
const TypeConverter kJsonRpc(false, "JSONRPC");
const TypeConverter kPermissiveRest(true, "REST");
const TypeConverter kPermissiveJsonRpc(true, "JSONRPC");

// The items are taken by value and moved into the list, so callers can pass temporaries.
std::shared_ptr<data::ListValue> ListOf(std::vector<data::DataValuePtr> items) {
  auto list = NewListValue();
  for (auto& item : items) list->Add(std::move(item));
  return list;
}

// Each field set here gets a value that a default could not be mistaken for, so a field lost on
// the way shows up in the comparison.
Gadget FullGadget() {
  Gadget g;
  g.Count = -3;
  g.Ratio = 1.25;
  g.Enabled = true;
  g.Name = "widget";
  g.Password = "hunter2";
  // The lowest and the highest byte are included, so a payload treated as text or as signed
  // numbers would not survive.
  g.Payload = {0, 1, 255};
  // The 250 ms are there on purpose: they are what tells the two modes apart in the round trip.
  g.Stamp = DateTime{sys_days(2019y / 7 / 4) + 10h + 30min + 250ms, 0min};
  g.Shade = Colour("PURPLE");
  g.Note = "a note";
  g.Values = {5, 6, 7};
  g.Tags = {"x", "y"};
  g.Weights = {{"a", 1}};
  g.Labels = {{10, "ten"}, {20, "twenty"}};
  g.Extra = NewStructValue("extra");
  g.Failure = data::NewErrorValue("com.zandor.plix.std.errors.error");
  g.Raw = NewStringValue("raw");
  g.Owner = Person{.Name = "Ann", .Age = 40, .Children = {Person{.Name = "Cid"}}, .Mentor = nullptr};
  return g;
}

// Leaves out `Stamp`, whose precision depends on the mode; the caller compares it on its own.
void ExpectSameGadget(const Gadget& got, const Gadget& want) {
  EXPECT_EQ(got.Count, want.Count);
  EXPECT_EQ(got.Ratio, want.Ratio);
  EXPECT_EQ(got.Enabled, want.Enabled);
  EXPECT_EQ(got.Name, want.Name);
  EXPECT_EQ(got.Password, want.Password);
  EXPECT_EQ(got.Payload, want.Payload);
  EXPECT_EQ(got.Shade, want.Shade);
  EXPECT_EQ(got.Note, want.Note);
  EXPECT_EQ(got.Values, want.Values);
  EXPECT_EQ(got.Tags, want.Tags);
  EXPECT_EQ(got.Weights, want.Weights);
  EXPECT_EQ(got.Labels, want.Labels);
  // These are shared pointers, so equality means the same object and not merely equal content: the
  // conversion hands the structure through without copying it.
  EXPECT_EQ(got.Extra, want.Extra) << "the same structure object";
  EXPECT_EQ(got.Failure, want.Failure) << "the same error object";
  EXPECT_EQ(got.Raw, want.Raw);
  EXPECT_EQ(got.Owner, want.Owner);
}

// Uses the strict converters, so the encoder's output has to meet the decoder's strictest rules in
// its own mode.
TEST(DataValueToNative, RecordsRoundTripInBothModes) {
  const Gadget original = FullGadget();
  for (const TypeConverter* converter : {&kRest, &kJsonRpc}) {
    SCOPED_TRACE(converter->Mode());
    auto value = converter->ConvertToPlix(original, StructTypeOf<Gadget>());
    ASSERT_TRUE(value);
    auto back = converter->ConvertToNative<Gadget>(*value, StructTypeOf<Gadget>());
    ASSERT_TRUE(back) << back.error().front().Text();
    ExpectSameGadget(*back, original);
    // Seconds survive both modes; milliseconds only JSON-RPC.
    const auto expectedStamp = converter == &kRest ? floor<seconds>(original.Stamp.instant) : original.Stamp.instant;
    // With the sample's time, REST gives back 10:30:00 and JSON-RPC 10:30:00.250.
    EXPECT_EQ(back->Stamp.instant, expectedStamp);
  }
}

// A person holds other persons, both in a list and behind a pointer. The reference type is given
// the function that supplies the type, not the type itself, which lets a type refer to itself.
TEST(DataValueToNative, RecursiveRecordsRoundTrip) {
  auto mentor = std::make_shared<Person>(Person{.Name = "Bea", .Age = 70});
  // Has an unset age, a child without a mentor and a mentor of her own, so the set and unset forms
  // are both met at different depths.
  const Person ann{.Name = "Ann", .Age = std::nullopt, .Children = {Person{.Name = "Cid"}}, .Mentor = mentor};
  auto value = kRest.ConvertToPlix(ann, NewReferenceType(&StructTypeOf<Person>));
  ASSERT_TRUE(value);
  auto back = kRest.ConvertToNative<Person>(*value, NewReferenceType(&StructTypeOf<Person>));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Name, "Ann");
  EXPECT_FALSE(back->Age);
  ASSERT_EQ(back->Children.size(), 1u);
  EXPECT_EQ(back->Children[0].Name, "Cid");
  // Unset pointers inside nested records must stay null.
  EXPECT_FALSE(back->Children[0].Mentor);
  ASSERT_TRUE(back->Mentor);
  EXPECT_NE(back->Mentor, mentor) << "a new record, not the sender's";
  EXPECT_EQ(back->Mentor->Name, "Bea");
  EXPECT_EQ(back->Mentor->Age, 70);
}

// The same value is converted twice: the permissive converter accepts it and logs what it let
// pass, the strict one refuses it.
TEST(DataValueToNative, AbsentOptionalFieldsDependOnPermissiveness) {
  // "age" is missing altogether, "mentor" holds a bare structure instead of an optional.
  auto value =
      NewStructValue("com.zandor.test.person",
                     {{"name", NewStringValue("Ann")},
                      {"mentor", NewStructValue("com.zandor.test.person", {{"name", NewStringValue("Bea")}})}});
  plix::testing::LogCapture log;
  auto tolerated = kPermissiveRest.ConvertToNative<Person>(value, StructTypeOf<Person>());
  // Taken before the strict conversion below, whose own messages would otherwise be counted too.
  const std::string lines = log.Take();
  ASSERT_TRUE(tolerated) << tolerated.error().front().Text();
  EXPECT_FALSE(tolerated->Age);
  ASSERT_TRUE(tolerated->Mentor);
  EXPECT_EQ(tolerated->Mentor->Name, "Bea");
  // Each bare value says it was taken as present, each null that it was absent.
  const auto count = [&lines](const std::string& text) {
    std::size_t n = 0;
    for (auto at = lines.find(text); at != std::string::npos; at = lines.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_NE(count("Expected OptionalValue but found nil"), 0u) << lines;
  // Ties the two messages together instead of fixing a number: absent optionals occur in Ann and
  // again in the nested Bea.
  EXPECT_EQ(count("Tolerating absence of optional value"), count("Expected OptionalValue but found nil")) << lines;
  // Exactly one, because only Ann's mentor is given as a bare structure.
  EXPECT_EQ(count("Expected OptionalValue but found STRUCTURE"), 1u) << lines;
  EXPECT_EQ(count("Taking the present STRUCTURE value as the optional's content"), 1u) << lines;

  auto strict = kRest.ConvertToNative<Person>(value, StructTypeOf<Person>());
  ASSERT_FALSE(strict);
  // One cause and the field error around it. The actual type is nil, so the cause is the missing
  // age; the mentor, also wrong in strict mode, is not reported because the conversion stops at
  // the first bad field.
  ASSERT_EQ(strict.error().size(), 2u);
  ExpectErrors({strict.error()[0]}, {{"plix.bindings.typeconverter.unexpected.runtime.value",
                                      {{"expectedType", "OptionalValue"}, {"actualType", "nil"}}}});
  EXPECT_EQ(strict.error()[1].ID(), "plix.bindings.typeconverter.struct.field.invalid");
}

TEST(DataValueToNative, StructureFieldRules) {
  const auto person = StructTypeOf<Person>();

  // A required field missing fails alone, whatever else is wrong.
  auto missing = kPermissiveRest.ConvertToNative<Person>(NewStructValue("p", {{"age", NewIntegerValue(1)}}), person);
  ASSERT_FALSE(missing);
  // The struct name in the error comes from the binding type; the value itself is called "p".
  ExpectErrors(missing.error(), {{"plix.bindings.typeconverter.struct.field.missing",
                                  {{"fieldName", "name"}, {"structName", "com.zandor.test.person"}}}});

  // A binding type naming a field the record has no member for.
  auto fields = person->Fields();
  fields.emplace("nickname", NewStringType());
  auto names = person->CanonicalFieldMap();
  names.emplace("nickname", "Nickname");
  auto wider = NewStructType(person->Name(), fields, person->BindingStruct(), names);
  // The value does carry the nickname, so the failure is due to the record alone, and permissive
  // mode does not excuse it.
  auto noMember = kPermissiveRest.ConvertToNative<Person>(
      NewStructValue("p", {{"name", NewStringValue("Ann")}, {"nickname", NewStringValue("A")}}), wider);
  ASSERT_FALSE(noMember);
  ExpectErrors(noMember.error(), {{"plix.bindings.typeconverter.struct.field.invalid",
                                   {{"fieldName", "nickname"}, {"structName", "com.zandor.test.person"}}}});

  // Extra fields are ignored.
  auto extra = kPermissiveRest.ConvertToNative<Person>(
      NewStructValue("p", {{"name", NewStringValue("Ann")}, {"unknown", NewIntegerValue(1)}}), person);
  ASSERT_TRUE(extra);
  EXPECT_EQ(extra->Name, "Ann");

  // A member that may not be written keeps its value.
  Gadget sample = FullGadget();
  auto value = kRest.ConvertToPlix(sample, StructTypeOf<Gadget>());
  ASSERT_TRUE(value);
  // The value must differ from the member's own "v1", or the test could not tell a kept member
  // from an overwritten one.
  data::As<data::StructValue>(*value)->SetField("version", NewStringValue("v2"));
  auto gadget = kRest.ConvertToNative<Gadget>(*value, StructTypeOf<Gadget>());
  ASSERT_TRUE(gadget);
  EXPECT_EQ(gadget->Version, "v1");

  // The wrong kind of value for a field.
  auto wrong = kPermissiveRest.ConvertToNative<Person>(NewStructValue("p", {{"name", NewIntegerValue(1)}}), person);
  ASSERT_FALSE(wrong);
  // The cause comes first and the field around it second; permissive mode does not turn an integer
  // into a string.
  ExpectErrors(wrong.error(), {{"plix.bindings.typeconverter.unexpected.runtime.value",
                                {{"expectedType", "StringValue"}, {"actualType", "IntegerValue"}}},
                               {"plix.bindings.typeconverter.struct.field.invalid",
                                {{"fieldName", "name"}, {"structName", "com.zandor.test.person"}}}});
}

// A record's fields are met in one ordered pass over the value's fields:
// fields the type does not know may sort before, between and after the
// ones it does, and an absent field in the middle must not shift the rest.
TEST(DataValueToNative, FieldsAmongUnknownAndAbsentOnes) {
  // Rows use the permissive converter, since they give bare values for optional fields and leave
  // some out.
  struct Case {
    std::string name;
    data::FieldTable fields;
    std::optional<Person> want;  // none: the required "name" is reported missing
  };
  // Fields are met in key order. In the third row b, ba, bb, bc and na all lie between age and
  // name and must be skipped without losing name. In the fifth, "n" is a mere beginning of "name"
  // and must not be taken for it.
  const std::vector<Case> cases = {
      {"unknown fields everywhere",
       {{"a", NewIntegerValue(1)},
        {"age", NewIntegerValue(40)},
        {"b", NewStringValue("x")},
        {"m", NewStringValue("between mentor and name")},
        {"name", NewStringValue("Ann")},
        {"zz", NewBooleanValue(true)}},
       Person{.Name = "Ann", .Age = 40}},
      {"only the last field", {{"name", NewStringValue("Bo")}}, Person{.Name = "Bo"}},
      {"a run of unknown fields longer than the known ones left",
       {{"age", NewIntegerValue(3)},
        {"b", NewIntegerValue(1)},
        {"ba", NewIntegerValue(2)},
        {"bb", NewIntegerValue(3)},
        {"bc", NewIntegerValue(4)},
        {"na", NewIntegerValue(5)},
        {"name", NewStringValue("Ed")}},
       Person{.Name = "Ed", .Age = 3}},
      {"an absent field between present ones",
       {{"age", NewIntegerValue(7)},
        {"mentor", NewStructValue("p", {{"name", NewStringValue("Cy")}})},
        {"name", NewStringValue("Di")}},
       Person{.Name = "Di", .Age = 7}},
      {"required field missing among unknown ones",
       {{"age", NewIntegerValue(1)}, {"n", NewStringValue("not the name")}, {"zz", NewIntegerValue(2)}},
       std::nullopt},
      {"no fields at all", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = kPermissiveRest.ConvertToNative<Person>(NewStructValue("p", c.fields), StructTypeOf<Person>());
    if (!c.want) {
      ASSERT_FALSE(got);
      // Unknown fields add no errors: the missing name is the only one reported.
      ExpectErrors(got.error(), {{"plix.bindings.typeconverter.struct.field.missing",
                                  {{"fieldName", "name"}, {"structName", "com.zandor.test.person"}}}});
      continue;
    }
    ASSERT_TRUE(got) << PLIXerrorsToError(got.error()).Text();
    EXPECT_EQ(got->Name, c.want->Name);
    EXPECT_EQ(got->Age, c.want->Age);
    // Mentor is checked by hand because a converted mentor is a new object, which would never
    // equal an expected pointer.
    if (c.fields.contains("mentor")) {
      ASSERT_NE(got->Mentor, nullptr);
      EXPECT_EQ(got->Mentor->Name, "Cy");
    } else {
      EXPECT_EQ(got->Mentor, nullptr);
    }
  }
}

// One binding type converted into two native records, in turn: each record
// is filled through its own members, whichever came first.
TEST(DataValueToNative, OneTypeIntoTwoRecords) {
  // No record is attached to this type, so the members have to be found from the target given in
  // each call.
  auto type = NewStructType("com.zandor.test.named", {{"count", NewIntegerType()}, {"name", NewStringType()}}, nullptr,
                            {{"count", "Count"}, {"name", "Name"}});
  auto value = NewStructValue("n", {{"count", NewIntegerValue(5)}, {"name", NewStringValue("five")}});
  // The second round repeats both conversions after the type has been used for each record, so
  // anything remembered for one record and wrongly applied to the other would show.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    auto gadget = kRest.ConvertToNative<Gadget>(value, type);
    ASSERT_TRUE(gadget) << PLIXerrorsToError(gadget.error()).Text();
    EXPECT_EQ(gadget->Count, 5);
    EXPECT_EQ(gadget->Name, "five");
    // A person has a name but no count.
    auto person = kRest.ConvertToNative<Person>(value, type);
    ASSERT_FALSE(person);
    // The value is complete and correct; it fails only because `Person` has no member for "count".
    ExpectErrors(person.error(), {{"plix.bindings.typeconverter.struct.field.invalid",
                                   {{"fieldName", "count"}, {"structName", "com.zandor.test.named"}}}});
  }
}

// Threads that convert with a binding type nobody has used yet all get
// whole records.
TEST(DataValueToNativeConcurrencyTest, FirstConversionsFromManyThreads) {
  const auto person = StructTypeOf<Person>();
  // `StructTypeOf<Person>()` may already have been used by other tests, so an equal but new type
  // is built to make these conversions its first.
  auto fresh = NewStructType(person->Name(), person->Fields(), person->BindingStruct(), person->CanonicalFieldMap());
  auto value = NewStructValue("p", {{"name", NewStringValue("Ann")}, {"age", NewIntegerValue(40)}});
  constexpr int kThreads = 8;
  // One slot for each thread: no two threads write the same element, so no lock is needed.
  std::vector<std::optional<Person>> got(kThreads);
  {
    // The inner scope matters: a jthread joins when destroyed, so all the writes are finished
    // before the results are read.
    std::vector<std::jthread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&, i] {
        // A failure leaves the slot empty and is reported after the join; an ASSERT in here would
        // only leave the lambda, not the test.
        if (auto converted = kPermissiveRest.ConvertToNative<Person>(value, fresh)) got[i] = *converted;
      });
    }
  }
  for (int i = 0; i < kThreads; ++i) {
    ASSERT_TRUE(got[i]) << i;
    EXPECT_EQ(got[i]->Name, "Ann");
    EXPECT_EQ(got[i]->Age, 40);
  }
}

// Kinds are not converted into one another: "1" is no integer and an integer is no double. The few
// exceptions, such as a string for a secret or a blob, need permissive mode.
TEST(DataValueToNative, ScalarKinds) {
  struct Case {
    std::string name;
    const TypeConverter* converter;
    data::DataValuePtr value;
    BindingTypePtr type;
    // The text also shows the mode: strict conversion asks for "SecretValue", permissive for
    // "SecretValue or StringValue".
    std::string expectedType;  // empty: converts
  };
  const Case cases[] = {
      {"integer", &kRest, NewIntegerValue(1), NewIntegerType(), ""},
      {"integer from a string", &kRest, NewStringValue("1"), NewIntegerType(), "IntegerValue"},
      {"double from an integer", &kRest, NewIntegerValue(1), NewDoubleType(), "DoubleValue"},
      {"boolean from a string", &kRest, NewStringValue("true"), NewBooleanType(), "BooleanValue"},
      {"string from a secret", &kRest, data::NewSecretValue("s"), NewStringType(), "StringValue"},
      {"secret", &kRest, data::NewSecretValue("s"), NewSecretType(), ""},
      {"secret from a string, strict", &kRest, NewStringValue("s"), NewSecretType(), "SecretValue"},
      {"secret from a string, permissive", &kPermissiveRest, NewStringValue("s"), NewSecretType(), ""},
      {"secret from an integer, permissive", &kPermissiveRest, NewIntegerValue(1), NewSecretType(),
       "SecretValue or StringValue"},
      {"blob from a string, strict", &kJsonRpc, NewStringValue("s"), NewBlobType(), "BlobValue"},
      {"blob from an integer, permissive", &kPermissiveJsonRpc, NewIntegerValue(1), NewBlobType(),
       "BlobValue or StringValue"},
      {"optional from a bare value, strict", &kJsonRpc, NewIntegerValue(1), NewOptionalType(NewIntegerType()),
       "OptionalValue"},
      {"date-time from an integer", &kRest, NewIntegerValue(1), NewDateTimeType(), "StringValue"},
      {"enumeration from an integer", &kRest, NewIntegerValue(1), type::Enum<Colour>.Build(), "StringValue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto converted = c.converter->ConvertToNativeValue(c.value, c.type);
    if (c.expectedType.empty()) {
      EXPECT_TRUE(converted) << converted.error().front().Text();
    } else {
      ASSERT_FALSE(converted);
      // A single value has nothing around it, so there is just the cause and no second error.
      ASSERT_EQ(converted.error().size(), 1u);
      EXPECT_EQ(converted.error()[0].ID(), "plix.bindings.typeconverter.unexpected.runtime.value");
      EXPECT_EQ(converted.error()[0].Args().at("expectedType"), c.expectedType);
    }
  }
  // A member the program does not know is no error: its text is kept and only `IsKnown` tells the
  // difference.
  auto unknown = kRest.ConvertToNative<Colour>(NewStringValue("ORANGE"), type::Enum<Colour>.Build());
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->Text(), "ORANGE") << "an unknown member is kept";
  EXPECT_FALSE(unknown->IsKnown());
}

// The mode decides how the text is read. Permissive REST decodes base64, so "aGk=" becomes the two
// bytes of "hi"; permissive JSON-RPC takes the same four characters as the bytes themselves.
TEST(DataValueToNative, BlobsSentAsText) {
  struct Case {
    const TypeConverter* converter;
    std::string text;
    data::Bytes bytes;
    // Set for text that is not valid base64: "aGk" lacks its padding and "a*k=" has a character
    // outside the alphabet.
    bool fails = false;
  };
  const Case cases[] = {
      {&kPermissiveRest, "aGk=", {'h', 'i'}},
      {&kPermissiveRest, "aGk", {}, true},
      {&kPermissiveRest, "a*k=", {}, true},
      {&kPermissiveJsonRpc, "aGk=", {'a', 'G', 'k', '='}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.converter->Mode() + " " + c.text);
    plix::testing::LogCapture log;
    auto converted = c.converter->ConvertToNative<data::Bytes>(NewStringValue(c.text), NewBlobType());
    // The message is expected for failing rows too, so it does not depend on the decoding going
    // well.
    EXPECT_NE(log.Take().find("Expected BlobValue but found StringValue instead."), std::string::npos);
    if (c.fails) {
      ASSERT_FALSE(converted);
      ASSERT_EQ(converted.error().size(), 1u);
      EXPECT_EQ(converted.error()[0].ID(), "plix.bindings.typeconverter.blob.base64.decode.error");
      // Only the presence of the decoder's message is checked, not its wording.
      EXPECT_TRUE(converted.error()[0].Args().contains("errMsg"));
    } else {
      ASSERT_TRUE(converted);
      EXPECT_EQ(*converted, c.bytes);
    }
  }
  // An unset optional blob is an empty byte sequence, not a null holder.
  data::Bytes filled{1};
  EXPECT_TRUE(
      kRest.ConvertToNative(NewOptionalValue(), NewOptionalType(NewBlobType()), NativeSlot::To(filled)).empty());
  EXPECT_TRUE(filled.empty());
}

// An expected value is the instant in UTC plus the offset in minutes. 10:30 at +02:00 is 08:30 UTC
// with 120, and 10:30 at -05:30 is 16:00 UTC with -330.
TEST(DataValueToNative, DateTimeTextsPerMode) {
  const auto july4 = sys_days(2019y / 7 / 4);
  struct Case {
    const TypeConverter* converter;
    std::string text;
    std::optional<DateTime> expected;  // nullopt: fails
  };
  // REST takes an offset or Z, with or without fractions, but needs one of the two. JSON-RPC here
  // needs both the milliseconds and the Z, so a plain "10:30:00Z" fails there though REST-style
  // times allow it.
  const Case cases[] = {
      {&kRest, "2019-07-04T10:30:00+02:00", DateTime{july4 + 8h + 30min, 120min}},
      {&kRest, "2019-07-04T10:30:00.5Z", DateTime{july4 + 10h + 30min + 500ms, 0min}},
      {&kRest, "2019-07-04T10:30:00-05:30", DateTime{july4 + 16h, -330min}},
      {&kRest, "2019-07-04T10:30:00", std::nullopt},
      {&kRest, "2019-13-04T10:30:00Z", std::nullopt},
      {&kJsonRpc, "2019-07-04T10:30:00.250Z", DateTime{july4 + 10h + 30min + 250ms, 0min}},
      {&kJsonRpc, "2019-07-04T10:30:00Z", std::nullopt},
      {&kJsonRpc, "2019-07-04T10:30:00.250+02:00", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.converter->Mode() + " " + c.text);
    auto converted = c.converter->ConvertToNative<DateTime>(NewStringValue(c.text), NewDateTimeType());
    if (c.expected) {
      ASSERT_TRUE(converted);
      EXPECT_EQ(*converted, *c.expected);
    } else {
      ASSERT_FALSE(converted);
      ASSERT_EQ(converted.error().size(), 1u);
      const l10n::Error& error = converted.error()[0];
      EXPECT_EQ(error.ID(), "plix.bindings.typeconverter.datetime.invalid");
      EXPECT_EQ(error.Args().at("dateTime"), c.text);
      // The error names the format of the converter's mode, which tells a reader what the text
      // should have looked like.
      EXPECT_EQ(error.Args().at("plixFormat"), c.converter == &kRest ? "RFC3339" : "YYYY-MM-DDThh:mm:ss.sssZ");
      EXPECT_FALSE(error.Args().at("errorMessage").empty());
    }
  }
}

// Values of a reply that fail to convert appear in the error (and its log
// line) as a short printable piece, however long they are.
TEST(DataValueToNative, FailedReplyValuesAreQuotedShort) {
  // Five characters and a million nines, which makes the 1000005 bytes looked for below.
  const std::string huge = "2019-" + std::string(1'000'000, '9');
  auto date = kRest.ConvertToNative<DateTime>(NewStringValue(huge), NewDateTimeType());
  ASSERT_FALSE(date);
  // A limit on the whole message, with room for the words around the quoted piece.
  EXPECT_LE(date.error()[0].Text().size(), 800u);
  // The quoted piece also states the full length, so the shortening can be seen.
  EXPECT_NE(date.error()[0].Args().at("dateTime").find("(1000005 bytes)"), std::string::npos);

  // The space in the host is what makes the address invalid; the long path only makes it large.
  auto url = kRest.ConvertToNative<Url>(NewStringValue("http://a b/" + std::string(1'000'000, 'x')), NewUriType());
  ASSERT_FALSE(url);
  EXPECT_LE(url.error()[0].Text().size(), 800u);

  plix::testing::LogCapture log;
  // The key is no number, so the million letters would reach both the log and the error if they
  // were not shortened.
  auto key = kRest.ConvertToNative<std::map<std::int64_t, std::string>>(
      NewStructValue("map-struct", {{std::string(1'000'000, 'k'), NewStringValue("?")}}),
      type::Map(type::Integer, type::String).Build());
  // Read before the assertions, so that the log holds just this one conversion.
  EXPECT_LE(log.Take().size(), 2000u);
  ASSERT_FALSE(key);
  EXPECT_LE(key.error()[0].Text().size(), 800u);
}

// REST carries a map as a structure whose field names are the keys as text, so "10" is parsed into
// the number 10. JSON-RPC carries it as a list of entry structures with typed keys. Neither mode
// accepts the other's form.
TEST(DataValueToNative, MapsPerMode) {
  const BindingTypePtr byNumber = type::Map(type::Integer, type::String).Build();
  auto rest = kRest.ConvertToNative<std::map<std::int64_t, std::string>>(
      NewStructValue("map-struct", {{"10", NewStringValue("ten")}, {"20", NewStringValue("twenty")}}), byNumber);
  ASSERT_TRUE(rest);
  EXPECT_EQ(*rest, (std::map<std::int64_t, std::string>{{10, "ten"}, {20, "twenty"}}));

  plix::testing::LogCapture log;
  auto badKey = kRest.ConvertToNative<std::map<std::int64_t, std::string>>(
      NewStructValue("map-struct", {{"x", NewStringValue("?")}}), byNumber);
  EXPECT_NE(log.Take().find("Error converting string to int64"), std::string::npos);
  ASSERT_FALSE(badKey);
  // A key that cannot be parsed gives one error only, and it is the one about the dictionary's
  // value; the parse failure itself goes to the log.
  ExpectErrors(badKey.error(), {{"plix.bindings.typeconverter.dict.value.invalid", {{"key", "x"}}}});

  // The list is empty on purpose: the shape is refused even when there is no entry to disagree
  // about.
  auto restFromList = kRest.ConvertToNative<std::map<std::int64_t, std::string>>(ListOf({}), byNumber);
  ASSERT_FALSE(restFromList);
  EXPECT_EQ(restFromList.error()[0].Args().at("expectedType"), "StructValue");

  // JSON-RPC entries; anything that is not an entry structure is skipped.
  auto entry = [](data::DataValuePtr key, data::DataValuePtr value) {
    return NewStructValue("map-entry", {{"key", std::move(key)}, {"value", std::move(value)}});
  };
  // Three items give one pair: the stray string is passed over without an error, and the second
  // entry for key 1 overwrites "one" with "uno".
  auto jsonRpc = kJsonRpc.ConvertToNative<std::map<std::int64_t, std::string>>(
      ListOf({entry(NewIntegerValue(1), NewStringValue("one")), NewStringValue("stray"),
              entry(NewIntegerValue(1), NewStringValue("uno"))}),
      byNumber);
  ASSERT_TRUE(jsonRpc);
  EXPECT_EQ(*jsonRpc, (std::map<std::int64_t, std::string>{{1, "uno"}})) << "a later equal key replaces";

  // The key converts and the value does not, so the outer error can name the key, written as the
  // text "3".
  auto badValue = kJsonRpc.ConvertToNative<std::map<std::int64_t, std::string>>(
      ListOf({entry(NewIntegerValue(3), NewIntegerValue(3))}), byNumber);
  ASSERT_FALSE(badValue);
  ASSERT_EQ(badValue.error().size(), 2u);
  ExpectErrors({badValue.error()[1]}, {{"plix.bindings.typeconverter.dict.value.invalid", {{"key", "3"}}}});

  // Unlike in REST, the text "3" is not parsed here: an entry's key must already be an integer
  // value.
  auto badEntryKey = kJsonRpc.ConvertToNative<std::map<std::int64_t, std::string>>(
      ListOf({entry(NewStringValue("3"), NewStringValue("x"))}), byNumber);
  ASSERT_FALSE(badEntryKey);
  ASSERT_EQ(badEntryKey.error().size(), 2u);
  EXPECT_EQ(badEntryKey.error()[1].ID(), "plix.bindings.typeconverter.dict.key.invalid");

  auto jsonRpcFromStruct =
      kJsonRpc.ConvertToNative<std::map<std::int64_t, std::string>>(NewStructValue("map-struct"), byNumber);
  ASSERT_FALSE(jsonRpcFromStruct);
  EXPECT_EQ(jsonRpcFromStruct.error()[0].Args().at("expectedType"), "ListValue");
}

// Both modes carry a set as a list, so a structure is refused by either.
TEST(DataValueToNative, SetsPerMode) {
  const BindingTypePtr numbers = type::Set(type::Integer).Build();
  for (const TypeConverter* converter : {&kRest, &kJsonRpc}) {
    SCOPED_TRACE(converter->Mode());
    // The repeated 2 is dropped without an error, as the native set holds it once.
    auto set = converter->ConvertToNative<std::set<std::int64_t>>(
        ListOf({NewIntegerValue(2), NewIntegerValue(1), NewIntegerValue(2)}), numbers);
    ASSERT_TRUE(set);
    EXPECT_EQ(*set, (std::set<std::int64_t>{1, 2}));
    auto notList = converter->ConvertToNative<std::set<std::int64_t>>(NewStructValue("s"), numbers);
    ASSERT_FALSE(notList);
    EXPECT_EQ(notList.error()[0].Args().at("expectedType"), "ListValue");
  }
  // Elements are not parsed from text: "1" fails as an integer, and a second error marks the set
  // around it.
  auto restMixed = kRest.ConvertToNative<std::set<std::int64_t>>(ListOf({NewStringValue("1")}), numbers);
  ASSERT_FALSE(restMixed);
  ASSERT_EQ(restMixed.error().size(), 2u);
  EXPECT_EQ(restMixed.error()[1].ID(), "plix.bindings.typeconverter.set.invalid");

  auto words = kRest.ConvertToNative<std::set<std::string>>(ListOf({NewStringValue("b"), NewStringValue("a")}),
                                                            type::Set(type::String).Build());
  ASSERT_TRUE(words);
  EXPECT_EQ(*words, (std::set<std::string>{"a", "b"}));
}

// Covers references to an error or a structure of any shape. REST takes a null value as an absent
// reference; JSON-RPC does so only when an optional around it says that it may be absent.
TEST(DataValueToNative, ErrorAndStructureReferencesPerMode) {
  const BindingTypePtr anyError = NewAnyErrorType();
  const BindingTypePtr optionalError = NewOptionalType(NewAnyErrorType());
  const BindingTypePtr dynamic = NewDynamicStructType({}, "REST");
  const BindingTypePtr optionalDynamic = NewOptionalType(dynamic);
  auto error = data::NewErrorValue("e");
  auto structure = NewStructValue("s");
  struct Case {
    std::string name;
    const TypeConverter* converter;
    data::DataValuePtr value;
    BindingTypePtr type;
    bool converts;
  };
  const Case cases[] = {
      {"REST absent error", &kRest, nullptr, anyError, true},
      {"JSON-RPC absent error outside an optional", &kJsonRpc, nullptr, anyError, false},
      {"JSON-RPC absent error inside an optional", &kJsonRpc, NewOptionalValue(), optionalError, true},
      {"error value", &kJsonRpc, error, anyError, true},
      {"structure for an error", &kRest, structure, anyError, false},
      {"REST absent structure", &kRest, nullptr, dynamic, true},
      {"JSON-RPC absent structure outside an optional", &kJsonRpc, nullptr, dynamic, false},
      {"JSON-RPC absent structure inside an optional", &kJsonRpc, NewOptionalValue(), optionalDynamic, true},
      {"error for a structure", &kJsonRpc, error, dynamic, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto converted = c.converter->ConvertToNativeValue(c.value, c.type);
    // Only success or failure matters here; the contents and one error text are checked after the
    // loop.
    EXPECT_EQ(converted.has_value(), c.converts);
  }
  auto same = kRest.ConvertToNative<std::shared_ptr<data::StructValue>>(structure, dynamic);
  ASSERT_TRUE(same);
  // Pointer equality: a dynamic structure is handed over as it is, so later changes to it are seen
  // on both sides.
  EXPECT_EQ(*same, structure);
  auto named = kJsonRpc.ConvertToNativeValue(structure, anyError);
  ASSERT_FALSE(named);
  // For this type the error names the C++ pointer type that was wanted, not the kind of data value
  // as other mismatches do.
  EXPECT_EQ(named.error()[0].Args().at("expectedType"), "std::shared_ptr<plix::data::ErrorValue>");
}

TEST(DataValueToNative, ListEntriesAndTopLevelShapes) {
  auto list = kRest.ConvertToNative<std::vector<std::int64_t>>(ListOf({NewIntegerValue(1), NewStringValue("2")}),
                                                               type::List(type::Integer).Build());
  ASSERT_FALSE(list);
  ASSERT_EQ(list.error().size(), 2u);
  // Indexes count from 0: the first item converts and the second, at 1, is the one at fault.
  ExpectErrors({list.error()[1]}, {{"plix.bindings.typeconverter.list.entry.invalid", {{"index", "1"}}}});

  // Permissive because the person carries only a name, and strict conversion would refuse the
  // missing optional fields.
  auto people = kPermissiveRest.ConvertToNative<std::vector<Person>>(
      ListOf({NewStructValue("p", {{"name", NewStringValue("Ann")}})}), type::List(type::Ref<Person>).Build());
  ASSERT_TRUE(people);
  ASSERT_EQ(people->size(), 1u);
  EXPECT_EQ((*people)[0].Name, "Ann");

  auto unset = kRest.ConvertToNative<std::optional<std::int64_t>>(NewOptionalValue(), type::Opt(type::Integer).Build());
  ASSERT_TRUE(unset);
  // The outer check is for the conversion and this one for the value: an unset optional converts
  // with success to an empty one.
  EXPECT_FALSE(*unset);
  auto set = kRest.ConvertToNative<std::optional<std::int64_t>>(NewOptionalValue(NewIntegerValue(4)),
                                                                type::Opt(type::Integer).Build());
  ASSERT_TRUE(set);
  EXPECT_EQ(*set, 4);

  // The untyped form creates the binding type's own native form.
  auto boxed = kRest.ConvertToNativeValue(NewOptionalValue(NewIntegerValue(4)), type::Opt(type::Integer).Build());
  ASSERT_TRUE(boxed);
  // `As` is tested before it is dereferenced, since it gives null when the box holds another type;
  // an optional integer must come out as exactly that optional.
  ASSERT_TRUE(boxed->As<std::optional<std::int64_t>>());
  EXPECT_EQ(*boxed->As<std::optional<std::int64_t>>(), 4);

  // A missing binding type is reported as an error of its own, and the value is not looked at for
  // a guess.
  auto noType = kRest.ConvertToNativeValue(NewIntegerValue(1), nullptr);
  ASSERT_FALSE(noType);
  ExpectErrors(noType.error(), {{"plix.bindings.typeconverter.nil.type", {}}});

  // The error record is filled from the error value's fields like any other record; its optional
  // code is given but unset.
  auto error = kRest.ConvertToNative<testing::Failure>(
      data::NewErrorValue("com.zandor.test.failure",
                          {{"reason", NewStringValue("gone")}, {"code", NewOptionalValue()}}),
      ErrorTypeOf<testing::Failure>());
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Reason, "gone");
  // The name is the right one, so this shows that the kind of value counts: a structure cannot
  // stand in for an error.
  auto structForError = kRest.ConvertToNative<testing::Failure>(NewStructValue("com.zandor.test.failure"),
                                                                ErrorTypeOf<testing::Failure>());
  ASSERT_FALSE(structForError);
  EXPECT_EQ(structForError.error()[0].Args().at("expectedType"), "ErrorValue");
}

}  // namespace
}  // namespace plix::bindings

namespace plix::bindings {
namespace {

// Native targets must match the binding type's own native form; the last two cases show that this
// is reported as an error and not forced by a cast.
TEST(DataValueToNative, UrisAndNativeTypesThatDoNotFit) {
  auto url = kRest.ConvertToNative<Url>(NewStringValue("https://example.com/a"), NewUriType());
  ASSERT_TRUE(url);
  EXPECT_EQ(url->Text(), "https://example.com/a");
  // Converting back must give the very text that came in, with nothing added or normalised.
  auto back = kRest.ConvertToPlix(*url, NewUriType());
  ASSERT_TRUE(back);
  EXPECT_EQ(data::As<data::StringValue>(*back)->Value(), "https://example.com/a");

  auto badUrl = kRest.ConvertToNative<Url>(NewStringValue("http://exa mple.com/"), NewUriType());
  ASSERT_FALSE(badUrl);
  ASSERT_EQ(badUrl.error().size(), 1u);
  EXPECT_EQ(badUrl.error()[0].ID(), "plix.bindings.typeconverter.uri.invalid");
  // A short value is quoted whole, unlike the million characters tested earlier.
  EXPECT_EQ(badUrl.error()[0].Args().at("uriValue"), "http://exa mple.com/");
  EXPECT_FALSE(badUrl.error()[0].Args().at("errorMessage").empty());

  // A native target of another type than the binding type's native form.
  auto narrow = kRest.ConvertToNative<int>(NewIntegerValue(1), NewIntegerType());
  ASSERT_FALSE(narrow);
  ExpectErrors(narrow.error(), {{"plix.bindings.typeconverter.invalid.type", {{"bindingType", "IntegerType"}}}});
  auto notRecord = kRest.ConvertToNative<std::string>(NewStructValue("p"), StructTypeOf<Person>());
  ASSERT_FALSE(notRecord);
  ExpectErrors(notRecord.error(), {{"plix.bindings.typeconverter.invalid.type", {{"bindingType", "StructType"}}}});
}

}  // namespace
}  // namespace plix::bindings
