// Native values to data values, in both modes.

#include <gtest/gtest.h>

#include "runtime/bindings/test_records.hpp"
#include "runtime/bindings/type_converter.hpp"
#include "runtime/data/data_values.hpp"
#include "runtime/l10n/runtime_error.hpp"
#include "runtime/support/error_matchers.hpp"
#include "runtime/support/log_capture.hpp"

namespace plix::bindings {
namespace {

using namespace std::chrono;
using plix::testing::ExpectErrors;
using testing::Colour;
using testing::Gadget;
using testing::Person;

// These two converters differ only in mode, so a differing result for the same value and type
// comes from the mode alone.
const TypeConverter kRest(false, "REST");
const TypeConverter kJsonRpc(false, "JSONRPC");

// Returns null both for a value that has no fields and for a name that is not present. Since a
// null argument also gives null, calls can be nested to walk down a tree, and a gap on the way
// shows up as a failed expectation. The cast to FieldedValue lets it read structures and errors
// alike.
data::DataValuePtr Field(const data::DataValuePtr& value, const std::string& name) {
  auto fielded = std::dynamic_pointer_cast<data::FieldedValue>(value);
  if (!fielded) return nullptr;
  auto it = fielded->Fields().find(name);
  return it == fielded->Fields().end() ? nullptr : it->second;
}

// The inner value of a set optional, or null.
data::DataValuePtr Inner(const data::DataValuePtr& value) {
  auto optional = data::As<data::OptionalValue>(value);
  return optional ? optional->Value() : nullptr;
}

// The fallback text appears in the failure message when the value is null or of another kind, so
// the helper needs no assertion of its own.
std::string Text(const data::DataValuePtr& value) {
  auto s = data::As<data::StringValue>(value);
  return s ? s->Value() : "<not a string>";
}

// The fallback of -999 is a number that no check in these tests expects, so it cannot pass for a
// real result.
std::int64_t Number(const data::DataValuePtr& value) {
  auto i = data::As<data::IntegerValue>(value);
  return i ? i->Value() : -999;
}

// Fills the gadget but leaves the members behind note and failure unset, which the record test
// relies on to check unset optionals.
Gadget SampleGadget() {
  Gadget g;
  g.Count = 3;
  g.Ratio = 0.5;
  g.Enabled = true;
  g.Name = "widget";
  g.Password = "hunter2";
  g.Payload = {0x68, 0x69};
  g.Stamp = DateTime{sys_days(2019y / 7 / 4) + 10h + 30min + 250ms, 0min};
  g.Shade = Colour("BLUE");  // not a listed member: passed on as it is
  g.Values = {1, 2};
  g.Tags = {"a", "b"};
  g.Weights = {{"a", 1}, {"b", 2}};
  // The integer key matters here: REST has to turn 10 into the field name "10".
  g.Labels = {{10, "ten"}};
  g.Extra = data::NewStructValue("anything", {{"k", data::NewStringValue("v")}});
  g.Raw = data::NewIntegerValue(7);
  // The null mentor ends the recursion, and the empty children list keeps the owner to a single
  // level.
  g.Owner = Person{.Name = "Ann", .Age = 40, .Children = {}, .Mentor = nullptr};
  return g;
}

TEST(NativeToDataValue, RecordFieldsBecomeTheirDataValues) {
  const Gadget g = SampleGadget();
  // Converts in REST mode, which decides two expectations below: the stamp loses its 250
  // milliseconds, and the maps become structures that can be read by field name.
  auto converted = kRest.ConvertToPlix(g, StructTypeOf<Gadget>());
  ASSERT_TRUE(converted) << converted.error().front().Text();
  auto value = data::As<data::StructValue>(*converted);
  ASSERT_TRUE(value);
  EXPECT_EQ(value->Name(), "com.zandor.test.gadget");
  EXPECT_EQ(Number(Field(value, "count")), 3);
  EXPECT_EQ(data::As<data::DoubleValue>(Field(value, "ratio"))->Value(), 0.5);
  EXPECT_TRUE(data::As<data::BooleanValue>(Field(value, "enabled"))->Value());
  EXPECT_EQ(data::As<data::SecretValue>(Field(value, "password"))->Value(), "hunter2");
  EXPECT_EQ(data::As<data::BlobValue>(Field(value, "payload"))->Value(), (data::Bytes{0x68, 0x69}));
  EXPECT_EQ(Text(Field(value, "stamp")), "2019-07-04T10:30:00Z");
  EXPECT_EQ(Text(Field(value, "shade")), "BLUE");
  // An unset optional is a present field holding an unset optional.
  ASSERT_TRUE(data::As<data::OptionalValue>(Field(value, "note")));
  EXPECT_FALSE(data::As<data::OptionalValue>(Field(value, "note"))->IsSet());
  EXPECT_EQ(data::As<data::ListValue>(Field(value, "values"))->Size(), 2u);
  EXPECT_EQ(data::As<data::ListValue>(Field(value, "tags"))->Size(), 2u);
  // Weights is a required map, so its structure is reached directly. Labels is optional and needs
  // Inner before its fields can be read.
  EXPECT_EQ(Number(Field(Field(value, "weights"), "b")), 2);
  EXPECT_EQ(Text(Field(Inner(Field(value, "labels")), "10")), "ten");
  EXPECT_EQ(Inner(Field(value, "extra")), g.Extra) << "a dynamic structure passes as the same object";
  EXPECT_FALSE(data::As<data::OptionalValue>(Field(value, "failure"))->IsSet());
  // Pointer equality again: an opaque value is handed on as the same object, not rebuilt.
  EXPECT_EQ(Inner(Field(value, "raw")), g.Raw);
  EXPECT_EQ(Text(Field(Inner(Field(value, "owner")), "name")), "Ann");
  // SampleGadget does not assign a version, yet the converted record carries one.
  EXPECT_EQ(Text(Field(value, "version")), "v1");
}

TEST(NativeToDataValue, ModesDifferInDateTimesAndMaps) {
  const DateTime utc{sys_days(2019y / 7 / 4) + 10h + 30min + 250ms, 0min};
  // The same instant as utc seen from another offset, so a difference in the text comes from the
  // offset and not from the moment.
  const DateTime east{utc.instant, 120min};
  struct Case {
    const TypeConverter* converter;
    DateTime value;
    std::string expected;
  };
  // REST drops the 250 milliseconds and JSON-RPC keeps them. The last row has a negative offset
  // that is not a whole hour: 10:30 less 90 minutes is 09:00, written with -01:30.
  const Case cases[] = {
      {&kJsonRpc, utc, "2019-07-04T10:30:00.250Z"},
      {&kRest, utc, "2019-07-04T10:30:00Z"},
      {&kJsonRpc, east, "2019-07-04T12:30:00.250Z"},
      {&kRest, east, "2019-07-04T12:30:00+02:00"},
      {&kRest, DateTime{utc.instant, -90min}, "2019-07-04T09:00:00-01:30"},
  };
  for (const Case& c : cases) {
    auto converted = c.converter->ConvertToPlix(c.value, NewDateTimeType());
    ASSERT_TRUE(converted);
    EXPECT_EQ(Text(*converted), c.expected) << c.converter->Mode();
  }

  const std::map<std::string, std::int64_t> map{{"a", 1}, {"b", 2}};
  const BindingTypePtr mapType = type::Map(type::String, type::Integer).Build();
  // In REST the whole map becomes one structure, with each key as a field name.
  auto rest = kRest.ConvertToPlix(map, mapType);
  ASSERT_TRUE(rest);
  auto restStruct = data::As<data::StructValue>(*rest);
  ASSERT_TRUE(restStruct);
  EXPECT_EQ(restStruct->Name(), "map-struct");
  EXPECT_EQ(Number(Field(restStruct, "a")), 1);
  EXPECT_EQ(Number(Field(restStruct, "b")), 2);

  // In JSON-RPC the same map and type give a list with one key and value structure for each pair,
  // so keys need not serve as field names.
  auto jsonRpc = kJsonRpc.ConvertToPlix(map, mapType);
  ASSERT_TRUE(jsonRpc);
  auto entries = data::As<data::ListValue>(*jsonRpc);
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->Size(), 2u);
  // A std::map iterates in ascending key order, so the entry at index 0 is the one for "a".
  auto first = data::As<data::StructValue>(entries->Get(0));
  EXPECT_EQ(first->Name(), "map-entry");
  EXPECT_EQ(Text(Field(first, "key")), "a");
  EXPECT_EQ(Number(Field(first, "value")), 1);

  // Integer keys name their REST fields by their decimal text.
  const std::map<std::int64_t, bool> numbered{{10, true}, {-20, false}};
  // The sign is part of the field name, so -20 becomes "-20".
  auto byNumber = kRest.ConvertToPlix(numbered, type::Map(type::Integer, type::Boolean).Build());
  ASSERT_TRUE(byNumber);
  EXPECT_TRUE(Field(*byNumber, "10"));
  EXPECT_TRUE(Field(*byNumber, "-20"));
}

TEST(NativeToDataValue, MismatchesAndAbsentValues) {
  // A 32-bit integer is refused where the type expects int64, even though the number would fit.
  // Native types must match exactly and are not widened.
  const std::int32_t narrow = 5;
  // An empty container inside an optional converts to an unset optional, not to a set one holding
  // an empty list.
  const std::vector<std::int64_t> empty;
  // An unset holder counts as an absent value: it is refused with the actual type "nil" for a
  // required integer and becomes an unset optional for an optional one.
  const std::optional<std::int64_t> unsetNumber;
  struct Case {
    std::string name;
    NativeRef value;
    BindingTypePtr type;
    std::vector<plix::testing::ExpectedError> errors;  // empty: converts
    bool unsetOptional = false;
  };
  // Absent values are reported in two ways. A required integer names the expected type and "nil",
  // while a required list, map or record gives the plain value.nil error.
  const Case cases[] = {
      {"another integer width",
       NativeRef::To(narrow),
       NewIntegerType(),
       {{"plix.bindings.typeconverter.unexpected.runtime.value", {{"expectedType", "int64"}, {"actualType", "int"}}}}},
      {"missing required integer",
       NativeRef(),
       NewIntegerType(),
       {{"plix.bindings.typeconverter.unexpected.runtime.value", {{"expectedType", "int64"}, {"actualType", "nil"}}}}},
      {"null holder for a required integer",
       NativeRef::To(unsetNumber),
       NewIntegerType(),
       {{"plix.bindings.typeconverter.unexpected.runtime.value", {{"expectedType", "int64"}, {"actualType", "nil"}}}}},
      {"missing required list",
       NativeRef(),
       type::List(type::Integer).Build(),
       {{"plix.bindings.typeconverter.value.nil", {}}}},
      {"missing required map",
       NativeRef(),
       type::Map(type::String, type::Integer).Build(),
       {{"plix.bindings.typeconverter.value.nil", {}}}},
      {"absent optional", NativeRef(), type::Opt(type::Integer).Build(), {}, true},
      {"null holder in an optional", NativeRef::To(unsetNumber), type::Opt(type::Integer).Build(), {}, true},
      {"empty container in an optional", NativeRef::To(empty), type::Opt(type::List(type::Integer)).Build(), {}, true},
      {"missing record", NativeRef(), StructTypeOf<Person>(), {{"plix.bindings.typeconverter.value.nil", {}}}},
      {"no binding type", NativeRef::To(narrow), nullptr, {{"plix.bindings.typeconverter.nil.type", {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto converted = kRest.ConvertToPlix(c.value, c.type);
    // A row without errors must convert, and each such row also expects an optional, so the cast
    // below holds for all of them.
    if (c.errors.empty()) {
      ASSERT_TRUE(converted);
      auto optional = data::As<data::OptionalValue>(*converted);
      ASSERT_TRUE(optional);
      EXPECT_EQ(optional->IsSet(), !c.unsetOptional);
    } else {
      ASSERT_FALSE(converted);
      ExpectErrors(converted.error(), c.errors);
    }
  }
}

// An opaque item can be any data value but not null, so one null item is enough to make a failure
// deep inside a record.
struct Bag {
  std::vector<data::DataValuePtr> Items;
  static constexpr auto kRecord =
      Record<Bag>("com.zandor.test.bag", bindings::Field("items", "Items", &Bag::Items, type::List(type::Opaque)));
};

TEST(NativeToDataValue, ErrorsComeInnermostFirst) {
  // The third item is null and indexes count from zero, so the list reports index 2. The errors
  // then run outwards, from the item to the list entry to the record field, each level adding its
  // own after the one it received.
  Bag bag{{data::NewIntegerValue(1), data::NewIntegerValue(2), nullptr}};
  auto converted = kRest.ConvertToPlix(bag, StructTypeOf<Bag>());
  ASSERT_FALSE(converted);
  ExpectErrors(converted.error(), {{"plix.bindings.typeconverter.unexpected.runtime.value",
                                    {{"expectedType", "DataValue"}, {"actualType", "nil"}}},
                                   {"plix.bindings.typeconverter.list.entry.invalid", {{"index", "2"}}},
                                   {"plix.bindings.typeconverter.struct.field.invalid",
                                    {{"fieldName", "items"}, {"structName", "com.zandor.test.bag"}}}});
}

TEST(NativeToDataValue, MapAndSetEntryFailures) {
  // The string key converts, so the null value under it is the sole cause of the failure.
  const std::map<std::string, data::DataValuePtr> badValue{{"k", nullptr}};
  auto value = kRest.ConvertToPlix(badValue, NewMapType(NewStringType(), NewOpaqueType(), nullptr));
  ASSERT_FALSE(value);
  // Two errors are expected, the cause and then the map's own error naming the key. The size is
  // asserted first so that reading index 1 stays in range.
  ASSERT_EQ(value.error().size(), 2u);
  ExpectErrors({value.error()[1]}, {{"plix.bindings.typeconverter.dict.value.invalid", {{"key", "k"}}}});

  const std::map<std::int64_t, std::int64_t> badKey{{1, 1}};
  // The native keys are integers but the type asks for strings, so the key fails before the entry
  // can be formed. Only the error's ID is checked here, not its arguments.
  auto key = kRest.ConvertToPlix(badKey, NewMapType(NewStringType(), NewIntegerType(), nullptr));
  ASSERT_FALSE(key);
  ASSERT_EQ(key.error().size(), 2u);
  EXPECT_EQ(key.error()[1].ID(), "plix.bindings.typeconverter.dict.key.invalid");

  // A key that converts to neither string nor integer cannot name a REST
  // field; JSON-RPC entries carry it as it is.
  const std::map<bool, std::int64_t> flagged{{true, 1}};
  const BindingTypePtr flagMap = NewMapType(NewBooleanType(), NewIntegerType(), nullptr);
  // Capture has to begin before the conversion, because the message that lists the accepted key
  // types is written to the log and is not part of the returned errors.
  plix::testing::LogCapture log;
  auto rest = kRest.ConvertToPlix(flagged, flagMap);
  EXPECT_NE(
      log.Take().find("Expected one of StringType, IntegerType, IdType, EnumType or UriType but found BooleanType"),
      std::string::npos);
  ASSERT_FALSE(rest);
  // The boolean key itself converts without trouble, so there is no inner cause and the key error
  // stands alone.
  ExpectErrors(rest.error(), {{"plix.bindings.typeconverter.dict.key.invalid", {}}});
  EXPECT_TRUE(kJsonRpc.ConvertToPlix(flagged, flagMap));

  const std::set<std::string> tags{"a"};
  // A string element against an integer set type fails in the element first, and the set then adds
  // its own error at index 1.
  auto set = kRest.ConvertToPlix(tags, type::Set(type::Integer).Build());
  ASSERT_FALSE(set);
  ASSERT_EQ(set.error().size(), 2u);
  EXPECT_EQ(set.error()[1].ID(), "plix.bindings.typeconverter.set.invalid");
}

TEST(NativeToDataValue, DynamicStructuresAndErrorsPassThroughOrFail) {
  auto structure = data::NewStructValue("s");
  // A null pointer that still has a static type, unlike the empty NativeRef used for absent values
  // above.
  std::shared_ptr<data::StructValue> none;
  const BindingTypePtr dynamic = NewDynamicStructType({}, "REST");

  auto same = kRest.ConvertToPlix(structure, dynamic);
  ASSERT_TRUE(same);
  // The structure must come back as the same object, not as an equal copy.
  EXPECT_EQ(*same, structure);

  auto rest = kRest.ConvertToPlix(none, dynamic);
  ASSERT_FALSE(rest);
  // Both modes refuse the null structure but name the expected type differently: REST gives the
  // short name and JSON-RPC the full C++ type.
  EXPECT_EQ(rest.error().front().Args().at("expectedType"), "StructValue");
  auto jsonRpc = kJsonRpc.ConvertToPlix(none, dynamic);
  ASSERT_FALSE(jsonRpc);
  EXPECT_EQ(jsonRpc.error().front().Args().at("expectedType"), "std::shared_ptr<plix::data::StructValue>");

  auto error = data::NewErrorValue("e");
  auto passed = kRest.ConvertToPlix(error, NewAnyErrorType());
  ASSERT_TRUE(passed);
  EXPECT_EQ(*passed, error);
  // The structure is first turned into a general data value pointer, so the refusal depends on the
  // kind of object it points to and not on the static type of the pointer.
  auto notError = kRest.ConvertToPlix(data::DataValuePtr(structure), NewAnyErrorType());
  ASSERT_FALSE(notError);
  EXPECT_EQ(notError.error().front().Args().at("expectedType"), "ErrorValue");
}

// Refuses whatever it is given, so its error in a result proves that the conversion consulted the
// validator.
class Refusing final : public Validator {
 public:
  l10n::ErrorList Validate(const std::shared_ptr<data::StructValue>&) const override {
    return {l10n::NewRuntimeError("plix.data.structure.dynamic.invalid", {{"structName", "refused"}})};
  }
};

TEST(NativeToDataValue, StructureValidatorsJudgeTheResult) {
  auto base = StructTypeOf<Person>();
  // Takes over the name, fields, native binding and field map of the person type, so the record
  // still converts and only the added validator can turn it down.
  auto checked = NewStructType(base->Name(), base->Fields(), base->BindingStruct(), base->CanonicalFieldMap(),
                               {std::make_shared<Refusing>()});
  // Only the name is given. The other fields stay at their defaults and convert as absent
  // optionals, so they add no errors of their own.
  auto converted = kRest.ConvertToPlix(Person{.Name = "Ann"}, checked);
  ASSERT_FALSE(converted);
  ExpectErrors(converted.error(), {{"plix.data.structure.dynamic.invalid", {{"structName", "refused"}}}});
}

TEST(NativeToDataValue, RecursiveRecordsAndErrorRecords) {
  // The mentor is held through a pointer, since a record cannot contain itself by value.
  auto mentor = std::make_shared<Person>(Person{.Name = "Bea"});
  // Recursion is exercised along both paths at once: Bea through the pointer and Cid through the
  // vector of children.
  Person ann{.Name = "Ann", .Age = std::nullopt, .Children = {Person{.Name = "Cid"}}, .Mentor = mentor};
  auto converted = kJsonRpc.ConvertToPlix(ann, StructTypeOf<Person>());
  ASSERT_TRUE(converted);
  EXPECT_EQ(Text(Field(Inner(Field(*converted, "mentor")), "name")), "Bea");
  auto children = data::As<data::ListValue>(Inner(Field(*converted, "children")));
  ASSERT_TRUE(children);
  EXPECT_EQ(Text(Field(children->Get(0), "name")), "Cid");
  // Cid has no mentor, and this is where the recursion stops: the field is still present and holds
  // an unset optional.
  EXPECT_FALSE(data::As<data::OptionalValue>(Field(children->Get(0), "mentor"))->IsSet());

  // An error record goes through the same field conversion as a structure but must produce an
  // ErrorValue under the record's name.
  auto error = kRest.ConvertToPlix(testing::Failure{.Reason = "gone", .Code = 4}, ErrorTypeOf<testing::Failure>());
  ASSERT_TRUE(error);
  auto errorValue = data::As<data::ErrorValue>(*error);
  ASSERT_TRUE(errorValue);
  EXPECT_EQ(errorValue->Name(), "com.zandor.test.failure");
  // The code is an optional field, so the 4 is wrapped and has to be taken out with Inner before
  // it can be read as a number.
  EXPECT_EQ(Number(Inner(Field(errorValue, "code"))), 4);
}

}  // namespace
}  // namespace plix::bindings
