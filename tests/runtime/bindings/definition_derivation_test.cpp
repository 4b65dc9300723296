// Data definitions of binding types: direct and derived, recursive records,
// and the structure validators.

#include <gtest/gtest.h>

#include "runtime/bindings/test_records.hpp"
#include "runtime/bindings/has_fields_of_validator.hpp"
#include "runtime/bindings/type_converter.hpp"
#include "runtime/data/data_definitions.hpp"
#include "runtime/data/data_values.hpp"
#include "runtime/l10n/runtime_error.hpp"
#include "runtime/support/error_matchers.hpp"

namespace plix::bindings {
namespace {

using plix::testing::ExpectErrors;
using testing::Person;

// The tests here that do not vary the mode share this converter. It is const, so no test can
// change what a later one sees. The map test builds its own converters because it loops over
// modes.
const TypeConverter kConverter(true, "REST");

// A null result means either that the conversion failed, which is also recorded as a test failure,
// or that the definition is not a structure. Callers therefore assert the pointer before they use
// it.
std::shared_ptr<data::StructDefinition> Derive(const BindingTypePtr& type) {
  auto derived = kConverter.ConvertToDataDefinition(type);
  if (!derived) {
    // ASSERT macros need a function that returns void, so the failure is recorded with
    // ADD_FAILURE, which lets the test run on. The explicit null return then makes the caller's
    // ASSERT_TRUE stop it.
    ADD_FAILURE() << derived.error().front().Text();
    return nullptr;
  }
  return data::AsDefinition<data::StructDefinition>(*derived);
}

// A person reaches itself by two paths, through the optional mentor and through the list in
// children. Derivation must end at a named reference on both paths instead of expanding the record
// again.
TEST(DefinitionDerivation, SelfReferenceBecomesAResolvedStructureReference) {
  auto person = Derive(StructTypeOf<Person>());
  ASSERT_TRUE(person);
  EXPECT_EQ(person->Name(), "com.zandor.test.person");

  auto mentor = data::AsDefinition<data::OptionalDefinition>(person->Field("mentor"));
  ASSERT_TRUE(mentor);
  auto reference = data::AsDefinition<data::StructRefDefinition>(mentor->ElementType());
  ASSERT_TRUE(reference);
  EXPECT_EQ(reference->Name(), "com.zandor.test.person");
  // Comparing shared pointers compares addresses, so the reference must lead to this very
  // definition object. An equal copy would fail.
  EXPECT_EQ(reference->Target(), person);

  auto children = data::AsDefinition<data::OptionalDefinition>(person->Field("children"));
  auto list = data::AsDefinition<data::ListDefinition>(children->ElementType());
  ASSERT_TRUE(list);
  EXPECT_EQ(data::AsDefinition<data::StructRefDefinition>(list->ElementType())->Target(), person);

  // The derived tree validates a nested value.
  auto nested = data::NewStructValue(
      "com.zandor.test.person", {{"name", data::NewStringValue("Ann")},
                                 {"mentor", data::NewOptionalValue(data::NewStructValue("com.zandor.test.person"))}});
  // The outer person has its name, but the mentor inside it has none. That gives two errors, the
  // mentor's lack of a name and then the outer field that holds the mentor. The outer value also
  // omits children, which is optional and adds no error.
  ExpectErrors(
      person->Validate(nested),
      {{"plix.data.structure.field.missing", {{"structName", "com.zandor.test.person"}, {"fieldName", "name"}}},
       {"plix.data.structure.field.invalid", {{"structName", "com.zandor.test.person"}, {"fieldName", "mentor"}}}});
}

// Holds the same record type in two sibling fields. Pair is not part of a cycle, so person is met
// twice without pair itself being recursive.
struct Pair {
  Person First;
  Person Second;
  static constexpr auto kRecord =
      Record<Pair>("com.zandor.test.pair", bindings::Field("first", "First", &Pair::First, type::Ref<Person>),
                   bindings::Field("second", "Second", &Pair::Second, type::Ref<Person>));
};

TEST(DefinitionDerivation, ARecordMetTwiceSharesOneDefinition) {
  auto pair = Derive(StructTypeOf<Pair>());
  ASSERT_TRUE(pair);
  auto first = data::AsDefinition<data::StructDefinition>(pair->Field("first"));
  ASSERT_TRUE(first);
  // The first field has already been shown to hold a full structure definition. Pointer equality
  // means the second holds that same object, not a copy and not a StructRefDefinition like the one
  // a self reference gets.
  EXPECT_EQ(pair->Field("second"), first);
}

// The definition is the same list of entries whatever the mode, although map values differ: REST
// conversion yields one structure with a field for each key, and JSON-RPC conversion yields a list
// of entries.
TEST(DefinitionDerivation, MapsBecomeListsOfEntriesInEveryMode) {
  const BindingTypePtr map = type::Map(type::String, type::Integer).Build();
  for (const char* mode : {"REST", "JSONRPC", ""}) {
    SCOPED_TRACE(mode);
    // The converter is a temporary that is gone after this statement, while the derived definition
    // is still read below. The result must therefore not depend on the converter's lifetime.
    auto derived = TypeConverter(false, mode).ConvertToDataDefinition(map);
    ASSERT_TRUE(derived);
    // The definition the type gives directly is held to the same shape as the derived one.
    for (const data::DataDefinitionPtr& definition : {*derived, map->Definition()}) {
      auto list = data::AsDefinition<data::ListDefinition>(definition);
      ASSERT_TRUE(list);
      auto entry = data::AsDefinition<data::StructDefinition>(list->ElementType());
      ASSERT_TRUE(entry);
      EXPECT_EQ(entry->Name(), "map-entry");
      EXPECT_EQ(entry->Field("key")->Type(), data::DataType::String);
      EXPECT_EQ(entry->Field("value")->Type(), data::DataType::Integer);
    }
  }
}

TEST(DefinitionDerivation, DirectAndDerivedFormsOfEachKind) {
  // Pairs the kind a type reports through its own Definition() with the kind the converter
  // derives. The two agree in each row except the any-error type, which is Structure when asked
  // directly and AnyError when derived.
  struct Case {
    BindingTypePtr type;
    data::DataType direct;
    data::DataType derived;
  };
  const Case cases[] = {
      {NewAnyErrorType(), data::DataType::Structure, data::DataType::AnyError},
      {NewDateTimeType(), data::DataType::String, data::DataType::String},
      {NewUriType(), data::DataType::String, data::DataType::String},
      {NewIdType(), data::DataType::String, data::DataType::String},
      {type::Enum<testing::Colour>.Build(), data::DataType::String, data::DataType::String},
      {NewSecretType(), data::DataType::Secret, data::DataType::Secret},
      {NewOpaqueType(), data::DataType::Opaque, data::DataType::Opaque},
      {NewDynamicStructType({}, "REST"), data::DataType::DynamicStructure, data::DataType::DynamicStructure},
      {type::Set(type::String).Build(), data::DataType::List, data::DataType::List},
      {ErrorTypeOf<testing::Failure>(), data::DataType::Error, data::DataType::Error},
  };
  for (const Case& c : cases) {
    // Names the binding kind in a failure message, since the rows share the same assertions.
    SCOPED_TRACE(BindingKindName(c.type->Kind()));
    EXPECT_EQ(c.type->Definition()->Type(), c.direct);
    auto derived = kConverter.ConvertToDataDefinition(c.type);
    ASSERT_TRUE(derived);
    EXPECT_EQ((*derived)->Type(), c.derived);
  }
  EXPECT_EQ(data::AsDefinition<data::StructDefinition>(NewAnyErrorType()->Definition())->Name(), "Exception");
  auto error = kConverter.ConvertToDataDefinition(ErrorTypeOf<testing::Failure>());
  auto errorDefinition = data::AsDefinition<data::ErrorDefinition>(*error);
  ASSERT_TRUE(errorDefinition);
  EXPECT_EQ(errorDefinition->Name(), "com.zandor.test.failure");
  EXPECT_EQ(errorDefinition->Field("code")->Type(), data::DataType::Optional);

  // A null type comes back as an ordinary error result with no arguments, so a caller can handle
  // it like other failed conversions.
  auto noType = kConverter.ConvertToDataDefinition(nullptr);
  ASSERT_FALSE(noType);
  ExpectErrors(noType.error(), {{"plix.bindings.typeconverter.nil.type", {}}});
}

// A validator whose outcome is fixed when it is built and does not depend on the value. An empty
// name accepts; another name fails with one error carrying it, which shows which validator
// answered.
class Verdict final : public Validator {
 public:
  explicit Verdict(std::string name) : name_(std::move(name)) {}
  l10n::ErrorList Validate(const std::shared_ptr<data::StructValue>&) const override {
    if (name_.empty()) return {};
    return {l10n::NewRuntimeError("plix.data.structure.dynamic.invalid", {{"structName", name_}})};
  }

 private:
  std::string name_;
};

TEST(StructureValidators, FirstFailingValidatorDecides) {
  auto type = NewStructType(
      "s", {}, nullptr, {},
      {std::make_shared<Verdict>(""), std::make_shared<Verdict>("second"), std::make_shared<Verdict>("third")});
  // The first validator accepts, the second refuses and the third would refuse too. Only "second"
  // is reported, so validation stops at the first failure and does not collect the rest.
  ExpectErrors(type->Validate(data::NewStructValue("s")),
               {{"plix.data.structure.dynamic.invalid", {{"structName", "second"}}}});
  // An empty error list means the value is accepted, which is also the outcome when a type has no
  // validators.
  EXPECT_TRUE(NewStructType("s", {}, nullptr, {})->Validate(data::NewStructValue("s")).empty());
}

// Named and Counted each require one field, with different names and types, so one value can match
// neither record or both at once.
struct Named {
  std::string Name;
  static constexpr auto kRecord =
      Record<Named>("com.zandor.test.named", bindings::Field("name", "Name", &Named::Name, type::String));
};
struct Counted {
  std::int64_t Count = 0;
  static constexpr auto kRecord =
      Record<Counted>("com.zandor.test.counted", bindings::Field("count", "Count", &Counted::Count, type::Integer));
};

TEST(StructureValidators, HasFieldsOfTriesEveryReferencedRecord) {
  // The references receive the addresses of the functions that supply the types, not the types
  // themselves.
  const HasFieldsOfValidator validator(
      {NewReferenceType(&StructTypeOf<Named>), NewReferenceType(&StructTypeOf<Counted>)}, "REST");
  // The value has neither required field. Each record adds two errors, the absent field and then
  // the verdict on that record, so two records give four. Unlike a type's list of validators, this
  // one goes on after the first record fails.
  ExpectErrors(validator.Validate(data::NewStructValue("any", {{"other", data::NewIntegerValue(1)}})),
               {{"plix.bindings.typeconverter.struct.field.missing",
                 {{"fieldName", "name"}, {"structName", "com.zandor.test.named"}}},
                {"plix.data.structure.dynamic.invalid", {{"structName", "com.zandor.test.named"}}},
                {"plix.bindings.typeconverter.struct.field.missing",
                 {{"fieldName", "count"}, {"structName", "com.zandor.test.counted"}}},
                {"plix.data.structure.dynamic.invalid", {{"structName", "com.zandor.test.counted"}}}});

  // Each record sees the other's field as an extra one, and extra fields do not cause a refusal.
  EXPECT_TRUE(validator
                  .Validate(data::NewStructValue(
                      "any", {{"name", data::NewStringValue("n")}, {"count", data::NewIntegerValue(1)}}))
                  .empty());
  // A null value is accepted, and so is a value checked against no records at all.
  EXPECT_TRUE(validator.Validate(nullptr).empty());
  EXPECT_TRUE(HasFieldsOfValidator({}, "JSONRPC").Validate(data::NewStructValue("any")).empty());

  // The dynamic structure type carries the validator.
  auto dynamic = NewDynamicStructType({NewReferenceType(&StructTypeOf<Named>)}, "REST");
  auto rejected = kConverter.ConvertToPlix(data::NewStructValue("x"), dynamic);
  ASSERT_FALSE(rejected);
  // The verdict on the record follows its cause in the list, so it is read from the back.
  EXPECT_EQ(rejected.error().back().ID(), "plix.data.structure.dynamic.invalid");
  // This name belongs to the type and is unrelated to the name "x" of the value just refused.
  EXPECT_EQ(static_cast<const DynamicStructType&>(*dynamic).Name(), "zandor.plix.dynamic_struct");
}

}  // namespace
}  // namespace plix::bindings
