/*
 * Checks how data values answer typed access: the named getters of structures, errors and
 * optionals, the cast by kind, and the text forms of kinds and numbers. The getters return
 * std::expected, and the table cases reduce a result to its error text, with "" for success, so
 * one comparison covers both outcomes. The structure table runs each case on a new Sample() while
 * the log is captured. The other tests stand alone and cover what that table leaves out: the
 * values themselves, sharing between containers, and null.
 */
#include <gtest/gtest.h>

#include <functional>

#include "runtime/data/data_values.hpp"
#include "runtime/support/log_capture.hpp"

namespace plix::data {
namespace {

using l10n::PlainError;

// A structure with one field of each kind the typed accessors look at.
std::shared_ptr<StructValue> Sample() {
  // The cases depend on these kinds and names: a mismatch case asks for a field under the wrong
  // kind, and the absent cases ask for "nope", so no field may take that name. Each call builds a
  // new tree, so a case cannot see another's changes.
  return NewStructValue("com.zandor.test.sample", {{"text", NewStringValue("hello")},
                                                   {"number", NewIntegerValue(5)},
                                                   {"items", NewListValue()},
                                                   {"inner", NewStructValue("inner")},
                                                   {"failure", NewErrorValue("err")},
                                                   {"maybe", NewOptionalValue()}});
}

// One row of the accessor table. The label becomes part of the test's name, so it must be unique
// in the table and hold only letters, digits and underscores.
struct AccessorCase {
  std::string label;
  // Runs one accessor on Sample() and returns its error text, or "" on success.
  std::function<std::string(const StructValue&)> call;
  // Compared in full, so a change of wording or spacing in the message fails the case; "" means
  // that the call must succeed.
  std::string expectedError;
  std::string expectedLog;  // a text the log must contain, if any
};

// Drops the value on success, so a case that expects "" shows only that the call succeeded, not
// what it returned. An error with an empty text would look like success here.
template <class T>
std::string ErrorText(const std::expected<T, PlainError>& result) {
  return result ? "" : result.error().Text();
}

class StructAccessorTest : public ::testing::TestWithParam<AccessorCase> {};

TEST_P(StructAccessorTest, ReturnsValueOrPlainError) {
  const auto& c = GetParam();
  const auto sample = Sample();
  // The capture has to be in place before the accessor runs, or a line logged by the call would be
  // missed.
  plix::testing::LogCapture capture;
  EXPECT_EQ(c.call(*sample), c.expectedError);
  const std::string log = capture.Take();
  // An empty expectedLog skips the check; it does not demand a silent log.
  if (!c.expectedLog.empty()) {
    EXPECT_NE(log.find(c.expectedLog), std::string::npos) << log;
  }
}

// The mismatch texts differ by accessor, so they can't be built from one pattern. List and Struct
// name the field, String and Error name the kind they found, and Optional joins field, wanted kind
// and found kind without separators: "text", "Optional" and "STRING" give "textOptionalSTRING".
// Among the absent cases, the List and Struct rows also require a log line.
INSTANTIATE_TEST_SUITE_P(
    All, StructAccessorTest,
    ::testing::Values(
        AccessorCase{"FieldPresent", [](const StructValue& s) { return ErrorText(s.Field("text")); }, "", ""},
        AccessorCase{"FieldAbsent", [](const StructValue& s) { return ErrorText(s.Field("nope")); },
                     "plix.data.structure.getfield.unknown nope", ""},
        AccessorCase{"ListPresent", [](const StructValue& s) { return ErrorText(s.List("items")); }, "", ""},
        AccessorCase{"ListAbsent", [](const StructValue& s) { return ErrorText(s.List("nope")); },
                     "plix.data.structure.getfield.unknown nope", "Error getting list for nope"},
        AccessorCase{"ListMismatch", [](const StructValue& s) { return ErrorText(s.List("text")); },
                     "plix.data.structure.getfield.mismatch text", ""},
        AccessorCase{"StructPresent", [](const StructValue& s) { return ErrorText(s.Struct("inner")); }, "", ""},
        AccessorCase{"StructAbsent", [](const StructValue& s) { return ErrorText(s.Struct("nope")); },
                     "plix.data.structure.getfield.unknown nope", "Error getting struct for nope"},
        AccessorCase{"StructMismatch", [](const StructValue& s) { return ErrorText(s.Struct("items")); },
                     "plix.data.structure.getfield.mismatch items", ""},
        AccessorCase{"StringPresent", [](const StructValue& s) { return ErrorText(s.String("text")); }, "", ""},
        AccessorCase{"StringAbsent", [](const StructValue& s) { return ErrorText(s.String("nope")); },
                     "plix.data.structure.getfield.unknown nope", ""},
        AccessorCase{"StringMismatch", [](const StructValue& s) { return ErrorText(s.String("number")); },
                     "plix.data.structure.getfield.mismatch. Expected string but got INTEGER", ""},
        AccessorCase{"ErrorPresent", [](const StructValue& s) { return ErrorText(s.Error("failure")); }, "", ""},
        AccessorCase{"ErrorMismatch", [](const StructValue& s) { return ErrorText(s.Error("inner")); },
                     "plix.data.structure.getfield.mismatch. Expected Error but got STRUCTURE", ""},
        AccessorCase{"OptionalPresent", [](const StructValue& s) { return ErrorText(s.Optional("maybe")); }, "", ""},
        AccessorCase{"OptionalAbsent", [](const StructValue& s) { return ErrorText(s.Optional("nope")); },
                     "plix.data.structure.getfield.unknown nope", ""},
        AccessorCase{"OptionalMismatch", [](const StructValue& s) { return ErrorText(s.Optional("text")); },
                     "plix.data.structure.getfield.mismatch textOptionalSTRING", ""}),
    [](const auto& instance) { return instance.param.label; });

TEST(StructValueTest, StringAccessorReturnsTheText) { EXPECT_EQ(Sample()->String("text").value(), "hello"); }

// A field stored as null is not the same as an absent one: the name is found, so String takes the
// mismatch path and reports the kind as "nil" instead of reporting an unknown field.
TEST(StructValueTest, NullFieldCountsAsPresentWithTypeNil) {
  auto value = NewStructValue("s", {{"gone", nullptr}});
  EXPECT_TRUE(value->HasField("gone"));
  EXPECT_EQ(value->String("gone").error().Text(), "plix.data.structure.getfield.mismatch. Expected string but got nil");
}

TEST(StructValueTest, SetFieldSharesTheValueInsteadOfCopying) {
  auto shared = NewListValue();
  auto a = NewStructValue("a");
  auto b = NewStructValue("b");
  a->SetField("x", shared);
  b->SetField("y", shared);
  // Added after both structures took the list, so a size of 1 seen through "a" can only come from
  // the same list object.
  shared->Add(NewIntegerValue(1));
  EXPECT_EQ(a->List("x").value()->Size(), 1u);
  // Compares pointers, not contents.
  EXPECT_EQ(b->List("y").value(), shared);

  // Setting an existing name replaces its value even when the kind changes, here from list to
  // string. The single field name below shows that no second entry was added.
  a->SetStringField("x", "replaced");
  EXPECT_EQ(a->String("x").value(), "replaced");
  EXPECT_EQ(a->FieldNames(), std::vector<std::string>{"x"});
}

// The name follows the prefix directly, so "unknown" and "data" give "unknowndata", whereas the
// structure's message puts a blank between them. Code that compares these texts has to treat the
// two apart.
TEST(ErrorValueTest, AbsentFieldErrorHasNoBlankBeforeTheName) {
  auto error = NewErrorValue("e", {{"messages", NewListValue()}});
  EXPECT_TRUE(error->Field("messages").has_value());
  EXPECT_EQ(error->Field("data").error().Text(), "plix.data.error.getfield.unknowndata");
}

TEST(OptionalValueTest, TypedAccessors) {
  struct Case {
    DataValuePtr inner;
    std::string stringError;
    std::string structError;
  };
  // A null inner value means unset, and both getters report that with a text of its own. Each of
  // the other rows satisfies one getter and makes the other report a mismatch.
  const Case cases[] = {
      {nullptr, "plix.data.optional.getvalue.unset", "plix.data.optional.getvalue.unset"},
      {NewStringValue("s"), "", "plix.data.optional.getvalue.mismatch"},
      {NewStructValue("x"), "plix.data.optional.getvalue.mismatch", ""},
  };
  for (const auto& c : cases) {
    auto optional = NewOptionalValue(c.inner);
    EXPECT_EQ(optional->IsSet(), c.inner != nullptr);
    EXPECT_EQ(ErrorText(optional->String()), c.stringError);
    EXPECT_EQ(ErrorText(optional->Struct()), c.structError);
  }
  // The loop compares error texts only, so the returned string is checked here.
  EXPECT_EQ(NewOptionalValue(NewStringValue("s"))->String().value(), "s");
}

// As gives null both for a value of another kind and for a null input, so a caller needs just one
// check before using the result.
TEST(DataValueTest, AsChecksTheKind) {
  DataValuePtr value = NewIntegerValue(4);
  EXPECT_EQ(As<IntegerValue>(value)->Value(), 4);
  EXPECT_EQ(As<DoubleValue>(value), nullptr);
  EXPECT_EQ(As<IntegerValue>(nullptr), nullptr);
  EXPECT_EQ(TypeNameOf(nullptr), "nil");
  EXPECT_EQ(TypeNameOf(value), "INTEGER");
}

// Pins the numeric codes as well as the names, so reordering the enumerators fails here. The codes
// 0, 16 and -1 lie just outside the named range 1 to 15 and give an empty name.
TEST(DataTypeTest, NamesOfAllCodes) {
  const std::pair<int, std::string_view> names[] = {
      {0, ""},           {1, "VOID"},    {2, "INTEGER"}, {3, "DOUBLE"},         {4, "BOOLEAN"},
      {5, "BLOB"},       {6, "STRING"},  {7, "ERROR"},   {8, "OPTIONAL"},       {9, "LIST"},
      {10, "STRUCTURE"}, {11, "OPAQUE"}, {12, "SECRET"}, {13, "STRUCTURE_REF"}, {14, "DYNAMIC_STRUCTURE"},
      {15, "ANY_ERROR"}, {16, ""},       {-1, ""}};
  for (const auto& [code, name] : names) EXPECT_EQ(TypeName(static_cast<DataType>(code)), name) << code;
}

TEST(DoubleValueTest, StringIsShortestWithExponentOutsideMinus4To5) {
  const std::pair<double, std::string> cases[] = {
      {1e6, "1e+06"},  {123456, "123456"}, {1234567, "1.234567e+06"},
      {0.5, "0.5"},    {0.0001, "0.0001"}, {0.000015, "1.5e-05"},
      {0, "0"},        {-2.25, "-2.25"},   {0.1, "0.1"},
      {1e21, "1e+21"}, {1e-100, "1e-100"}, {123456.7, "123456.7"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(NewDoubleValue(value)->String(), text) << value;
}

TEST(IntegerValueTest, StringIsDecimal) {
  // The smallest 64-bit value is built by subtraction because its magnitude, 9223372036854775808,
  // does not fit a signed literal. For the same reason, a conversion that first negates the number
  // would overflow on it.
  EXPECT_EQ(NewIntegerValue(-9223372036854775807LL - 1)->String(), "-9223372036854775808");
}

TEST(ListValueTest, KeepsOrderAndNulls) {
  auto list = NewListValue();
  EXPECT_TRUE(list->IsEmpty());
  list->Add(NewIntegerValue(1));
  list->Add(nullptr);
  // Stops the test on a wrong size, since the reads at index 0 and 1 below need both elements. The
  // null counts as an element and keeps its place.
  ASSERT_EQ(list->List().size(), 2u);
  EXPECT_EQ(As<IntegerValue>(list->Get(0))->Value(), 1);
  EXPECT_EQ(list->Get(1), nullptr);
}

}  // namespace
}  // namespace plix::data
