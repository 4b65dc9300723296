/*
 * Checks which errors Validate reports when a data definition is applied to a value. The bulk is
 * one parameterised test, ValidationTest, run over rows in four suites: plain kinds, containers,
 * structures and errors. A row builds a definition and a value and lists the expected errors
 * through small helpers that pair a message key with its arguments. The test also compares
 * ValidInstanceOf with the outcome, except for opaque definitions. Two separate tests at the end
 * cover that exception and a value whose type code has no name.
 */
#include <gtest/gtest.h>

#include <functional>

#include "runtime/data/data_definitions.hpp"
#include "runtime/data/data_values.hpp"
#include "runtime/support/error_matchers.hpp"

namespace plix::data {
namespace {

using plix::testing::ExpectedError;
using plix::testing::ExpectErrors;

// Both arguments are names of kinds, such as STRING, and a null value is reported with the actual
// type nil.
ExpectedError Mismatch(std::string actual, std::string expected) {
  return {"plix.data.validate.mismatch", {{"actualType", actual}, {"expectedType", expected}}};
}
// Stands for a field that is absent. One that is present but wrong gives Invalid instead, after
// the errors of its value.
ExpectedError Missing(std::string structName, std::string field) {
  return {"plix.data.structure.field.missing", {{"structName", structName}, {"fieldName", field}}};
}
ExpectedError Invalid(std::string structName, std::string field) {
  return {"plix.data.structure.field.invalid", {{"structName", structName}, {"fieldName", field}}};
}
// The index is text and counts from zero. The kind of the bad element is passed under the argument
// name value.
ExpectedError BadEntry(std::string type, std::string index) {
  return {"plix.data.list.invalid.entry", {{"value", type}, {"index", index}}};
}
// Compares the names that structures and errors carry, not their kinds as Mismatch does.
ExpectedError NameMismatch(std::string actual, std::string expected) {
  return {"plix.data.structure.name.mismatch", {{"actualName", actual}, {"expectedName", expected}}};
}

// A structure "com.zandor.test.person": name (string, required) and
// nickname (optional string).
std::shared_ptr<StructDefinition> PersonDefinition() {
  // Validation compares this name with the value's name as well as checking the fields. It must
  // stay equal to kPersonName, which the rows use for both values and expected errors.
  return NewStructDefinition(
      "com.zandor.test.person",
      DefinitionTable{{"name", NewStringDefinition()}, {"nickname", NewOptionalDefinition(NewStringDefinition())}});
}

// The name is a parameter so that rows can put correct fields under a wrong or an exempt name.
std::shared_ptr<StructValue> Person(std::string structName, FieldTable fields) {
  return NewStructValue(std::move(structName), std::move(fields));
}

struct ValidationCase {
  // Becomes the last part of the test name, so it must be unique within its suite and use only
  // letters, digits and underscores, as GoogleTest requires. Two suites may share a label:
  // AllFieldsPresent appears under both Structures and Errors.
  std::string label;
  // Definition and value are factories rather than ready objects, so they are built inside the
  // running test and not while the rows are being registered. It also gives each test its own
  // objects.
  std::function<DataDefinitionPtr()> definition;
  std::function<DataValuePtr()> value;
  // An empty list means that the value is valid.
  std::vector<ExpectedError> errors;
};

class ValidationTest : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(ValidationTest, ReportsExactlyTheExpectedErrors) {
  const auto& c = GetParam();
  const auto definition = c.definition();
  const auto value = c.value();
  const auto errors = definition->Validate(value);
  ExpectErrors(errors, c.errors);
  // ValidInstanceOf has to agree with an empty error list. Opaque definitions are left out because
  // they answer true for null even though Validate reports an error, which OpaqueDefinitionTest
  // pins down.
  if (definition->Type() != DataType::Opaque) {
    EXPECT_EQ(definition->ValidInstanceOf(value), c.errors.empty());
  }
}

// Declared at namespace scope so that the lambdas below can use it without a capture.
const auto kPersonName = "com.zandor.test.person";

// Kinds must match exactly, with no conversion: a secret is not a string, and the double 1 is not
// an integer. Factories returning nullptr give a null DataValuePtr, which a string definition
// reports as a mismatch with nil, while the opaque one has an error key of its own without
// arguments. The dynamic structure definition accepts a structure whose name and field were never
// declared, but still refuses a list.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ValidationTest,
    ::testing::Values(
        ValidationCase{"IntegerFits", [] { return NewIntegerDefinition(); }, [] { return NewIntegerValue(3); }, {}},
        ValidationCase{"StringGetsInteger",
                       [] { return NewStringDefinition(); },
                       [] { return NewIntegerValue(3); },
                       {Mismatch("INTEGER", "STRING")}},
        ValidationCase{"NullAgainstString",
                       [] { return NewStringDefinition(); },
                       [] { return nullptr; },
                       {Mismatch("nil", "STRING")}},
        ValidationCase{"SecretIsNotString",
                       [] { return NewStringDefinition(); },
                       [] { return NewSecretValue("s"); },
                       {Mismatch("SECRET", "STRING")}},
        ValidationCase{"DoubleIsNotInteger",
                       [] { return NewIntegerDefinition(); },
                       [] { return NewDoubleValue(1); },
                       {Mismatch("DOUBLE", "INTEGER")}},
        ValidationCase{"VoidFits", [] { return NewVoidDefinition(); }, [] { return NewVoidValue(); }, {}},
        ValidationCase{"BlobFits", [] { return NewBlobDefinition(); }, [] { return NewBlobValue({1, 2}); }, {}},
        ValidationCase{"BooleanGetsString",
                       [] { return NewBooleanDefinition(); },
                       [] { return NewStringValue("x"); },
                       {Mismatch("STRING", "BOOLEAN")}},
        ValidationCase{"OpaqueTakesAnything", [] { return NewOpaqueDefinition(); }, [] { return NewListValue(); }, {}},
        ValidationCase{"OpaqueRejectsNull",
                       [] { return NewOpaqueDefinition(); },
                       [] { return nullptr; },
                       {{"plix.data.opaque.definition.null.value", {}}}},
        ValidationCase{"DynamicStructTakesAnyStructure",
                       [] { return NewDynamicStructDefinition({DataType::Structure}); },
                       [] { return NewStructValue("whatever", {{"x", NewIntegerValue(1)}}); },
                       {}},
        ValidationCase{"DynamicStructRejectsList",
                       [] { return NewDynamicStructDefinition({DataType::Structure}); },
                       [] { return NewListValue(); },
                       {Mismatch("LIST", "DYNAMIC_STRUCTURE")}},
        ValidationCase{"AnyErrorTakesAnyError",
                       [] { return NewAnyErrorDefinition(); },
                       [] { return NewErrorValue("com.zandor.some.error"); },
                       {}},
        ValidationCase{"AnyErrorRejectsStructure",
                       [] { return NewAnyErrorDefinition(); },
                       [] { return NewStructValue("s"); },
                       {Mismatch("STRUCTURE", "ANY_ERROR")}}),
    [](const auto& instance) { return instance.param.label; });

// An unset optional passes without a value to check. A set one passes on the inner error as it is,
// with no wrapping error of its own. A bare integer is not taken as an optional, even though it
// would fit inside one.
INSTANTIATE_TEST_SUITE_P(
    Containers, ValidationTest,
    ::testing::Values(ValidationCase{"UnsetOptionalPasses",
                                     [] { return NewOptionalDefinition(NewIntegerDefinition()); },
                                     [] { return NewOptionalValue(); },
                                     {}},
                      ValidationCase{"OptionalInnerIsChecked",
                                     [] { return NewOptionalDefinition(NewIntegerDefinition()); },
                                     [] { return NewOptionalValue(NewStringValue("x")); },
                                     {Mismatch("STRING", "INTEGER")}},
                      ValidationCase{"BareValueIsNotOptional",
                                     [] { return NewOptionalDefinition(NewIntegerDefinition()); },
                                     [] { return NewIntegerValue(1); },
                                     {Mismatch("INTEGER", "OPTIONAL")}},
                      ValidationCase{"ListOfIntegersFits",
                                     [] { return NewListDefinition(NewIntegerDefinition()); },
                                     [] {
                                       auto list = NewListValue();
                                       list->Add(NewIntegerValue(1));
                                       return list;
                                     },
                                     {}},
        // Every bad element is reported, each followed by its entry error.
                      ValidationCase{"ListWithTwoBadElements",
                                     [] { return NewListDefinition(NewIntegerDefinition()); },
                                     [] {
                                       // Validation goes on after the first bad element. Index 1
                                       // is valid and adds nothing, so the entry errors name
                                       // indexes 0 and 2.
                                       auto list = NewListValue();
                                       list->Add(NewStringValue("a"));
                                       list->Add(NewIntegerValue(2));
                                       // The list takes a null element without complaint; it comes
                                       // to light only in validation, as nil.
                                       list->Add(nullptr);
                                       return list;
                                     },
                                     {Mismatch("STRING", "INTEGER"), BadEntry("STRING", "0"),
                                      Mismatch("nil", "INTEGER"), BadEntry("nil", "2")}},
        // Maps travel as structures where a list is expected.
                      ValidationCase{"StructurePassesListUnchecked",
                                     [] { return NewListDefinition(NewIntegerDefinition()); },
                                     [] { return NewStructValue("map-struct", {{"k", NewStringValue("not an int")}}); },
                                     {}},
                      ValidationCase{"ListRejectsString",
                                     [] { return NewListDefinition(NewIntegerDefinition()); },
                                     [] { return NewStringValue("x"); },
                                     {Mismatch("STRING", "LIST")}}),
    [](const auto& instance) { return instance.param.label; });

// A wrong field gives the mismatch of its value, then Invalid for the field, repeated at each
// enclosing level: in NestedFailureChain the boolean gives Mismatch, then Invalid for name, then
// Invalid for inner. An undeclared field is ignored, even when its value is null. The names
// map-entry and operation-input are let through in place of the defined one, but map-struct is
// not. An error value is refused by its kind, despite the right name, and its lack of a name field
// is not reported as well.
INSTANTIATE_TEST_SUITE_P(
    Structures, ValidationTest,
    ::testing::Values(
        ValidationCase{"AllFieldsPresent",
                       PersonDefinition,
                       [] {
                         // The nickname has to be wrapped in an optional value;
                         // BareValueIsNotOptional shows how an unwrapped value is refused.
                         return Person(kPersonName, {{"name", NewStringValue("Ann")},
                                                     {"nickname", NewOptionalValue(NewStringValue("A"))}});
                       },
                       {}},
        ValidationCase{"AbsentOptionalFieldPasses",
                       PersonDefinition,
                       [] { return Person(kPersonName, {{"name", NewStringValue("Ann")}}); },
                       {}},
        ValidationCase{"ExtraFieldsAreNotChecked",
                       PersonDefinition,
                       [] { return Person(kPersonName, {{"name", NewStringValue("Ann")}, {"x", nullptr}}); },
                       {}},
        ValidationCase{"RequiredFieldMissing",
                       PersonDefinition,
                       [] { return Person(kPersonName, {}); },
                       {Missing(kPersonName, "name")}},
        ValidationCase{"FieldInvalidInnermostFirst",
                       PersonDefinition,
                       [] { return Person(kPersonName, {{"name", NewIntegerValue(7)}}); },
                       {Mismatch("INTEGER", "STRING"), Invalid(kPersonName, "name")}},
        ValidationCase{"OtherNameIsRefused",
                       PersonDefinition,
                       [] { return Person("com.zandor.test.other", {{"name", NewStringValue("Ann")}}); },
                       {NameMismatch("com.zandor.test.other", kPersonName)}},
        ValidationCase{"MapEntryNameIsAccepted",
                       PersonDefinition,
                       [] { return Person("map-entry", {{"name", NewStringValue("Ann")}}); },
                       {}},
        ValidationCase{"OperationInputNameIsAccepted",
                       PersonDefinition,
                       [] { return Person("operation-input", {{"name", NewStringValue("Ann")}}); },
                       {}},
        ValidationCase{"MapStructNameIsNotExempt",
                       PersonDefinition,
                       [] { return Person("map-struct", {{"name", NewStringValue("Ann")}}); },
                       {NameMismatch("map-struct", kPersonName)}},
        ValidationCase{"ErrorValueIsNotStructure",
                       PersonDefinition,
                       [] { return NewErrorValue(kPersonName); },
                       {Mismatch("ERROR", "STRUCTURE")}},
        // Nested failures are listed innermost first.
        ValidationCase{
            "NestedFailureChain",
            [] { return NewStructDefinition("outer", DefinitionTable{{"inner", PersonDefinition()}}); },
            [] { return NewStructValue("outer", {{"inner", Person(kPersonName, {{"name", NewBooleanValue(true)}})}}); },
            {Mismatch("BOOLEAN", "STRING"), Invalid(kPersonName, "name"), Invalid("outer", "inner")}}),
    [](const auto& instance) { return instance.param.label; });

// One field is required and the other is declared optional, so the rows can show that here the
// optional kind excuses an unset value but not an absent field.
std::shared_ptr<ErrorDefinition> NotFoundDefinition() {
  return NewErrorDefinition("com.zandor.test.not_found",
                            DefinitionTable{{"messages", NewListDefinition(NewStringDefinition())},
                                            {"data", NewOptionalDefinition(NewStringDefinition())}});
}

// The kind is settled before the fields are looked at, so StructureIsNotError expects one mismatch
// and nothing about the two fields it lacks. The name is compared strictly: map-entry, accepted
// for a structure, is refused for an error. A wrong field gives the same pair as in a structure, a
// mismatch and then Invalid.
INSTANTIATE_TEST_SUITE_P(
    Errors, ValidationTest,
    ::testing::Values(
        ValidationCase{"AllFieldsPresent",
                       NotFoundDefinition,
                       [] {
                         // An empty list satisfies a list of strings and an unset optional
                         // satisfies data, so this value passes with no real content, as long as
                         // both fields are there.
                         return NewErrorValue("com.zandor.test.not_found",
                                              {{"messages", NewListValue()}, {"data", NewOptionalValue()}});
                       },
                       {}},
        // Unlike a structure, an error needs its optional fields too.
        ValidationCase{"AbsentOptionalFieldFails",
                       NotFoundDefinition,
                       [] { return NewErrorValue("com.zandor.test.not_found", {{"messages", NewListValue()}}); },
                       {Missing("com.zandor.test.not_found", "data")}},
        ValidationCase{
            "MapEntryNameGetsNoExemption",
            NotFoundDefinition,
            [] { return NewErrorValue("map-entry", {{"messages", NewListValue()}, {"data", NewOptionalValue()}}); },
            {NameMismatch("map-entry", "com.zandor.test.not_found")}},
        ValidationCase{"FieldInvalid",
                       NotFoundDefinition,
                       [] {
                         // The data field is supplied, though unset, so that the wrong kind of
                         // messages is the only thing to report.
                         return NewErrorValue("com.zandor.test.not_found",
                                              {{"messages", NewStringValue("x")}, {"data", NewOptionalValue()}});
                       },
                       {Mismatch("STRING", "LIST"), Invalid("com.zandor.test.not_found", "messages")}},
        ValidationCase{"StructureIsNotError",
                       NotFoundDefinition,
                       [] { return NewStructValue("com.zandor.test.not_found"); },
                       {Mismatch("STRUCTURE", "ERROR")}}),
    [](const auto& instance) { return instance.param.label; });

// For an opaque definition the two calls differ on null: ValidInstanceOf says yes, while Validate
// reports an error. A caller that must refuse null has to use Validate.
TEST(OpaqueDefinitionTest, ValidInstanceOfIsTrueEvenForNull) {
  EXPECT_TRUE(NewOpaqueDefinition()->ValidInstanceOf(nullptr));
  EXPECT_FALSE(NewOpaqueDefinition()->Validate(nullptr).empty());
}

// Both sides hold the same code, 99, so a plain comparison would call them equal, yet a mismatch
// is expected. As the code has no name, both type arguments of the error come out as empty text.
TEST(CheckKindTest, ValueWithUnnamedCodeNeverMatches) {
  struct OddValue : DataValue {
    DataType Type() const override { return static_cast<DataType>(99); }
  };
  ExpectErrors(CheckKind(static_cast<DataType>(99), std::make_shared<OddValue>()), {Mismatch("", "")});
}

}  // namespace
}  // namespace plix::data
