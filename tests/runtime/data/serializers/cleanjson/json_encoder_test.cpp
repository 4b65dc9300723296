/*
 * Checks the exact JSON text written for each kind of value, the escaping and repair of strings,
 * the notation of doubles, and the errors for values that can't be written. The encoding tests are
 * tables of cases run by one parameterized test for success and another for failure, so a new case
 * is just a new row. Doubles are also tested directly through JsonDoubleText, where the number of
 * decimals follows rules of its own. An error at any depth ends the encoding without a partial
 * text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "runtime/data/data_values.hpp"
#include "runtime/data/serializers/cleanjson/data_value_to_json_encoder.hpp"
#include "runtime/data/serializers/cleanjson/json_text.hpp"

namespace plix::cleanjson {
namespace {

using namespace plix::data;

// Null items are added as they are, so that cases can hold absent elements.
std::shared_ptr<ListValue> ListOf(std::initializer_list<DataValuePtr> items) {
  auto list = NewListValue();
  for (const auto& item : items) list->Add(item);
  return list;
}

// A value kind the codec does not know.
struct OpaqueThing final : DataValue {
  // The kind reported here is what the error cases expect to find in the message, as 'OPAQUE'.
  DataType Type() const override { return DataType::Opaque; }
};

// The value is a function, so it is built when the test runs and not while the tables are
// registered. The label becomes part of the test's name, so within one table it must be unique and
// made of letters, digits or underscores.
struct EncodeCase {
  std::string label;
  std::function<DataValuePtr()> value;
  std::string json;
};

class EncodeTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeTest, WritesCompactJson) {
  auto encoded = DataValueToJsonEncoder().Encode(GetParam().value());
  ASSERT_TRUE(encoded.has_value()) << encoded.error().Text();
  EXPECT_EQ(*encoded, GetParam().json);
}

// Absence is treated by place: an unset optional or a null is left out of structures and lists,
// while an unset optional at the top becomes null. A void value is written as null wherever it
// stands. The blob's five bytes give eight characters of base64 in the standard alphabet, with
// \"+\" and \"/\", the last character being padding.
INSTANTIATE_TEST_SUITE_P(
    Kinds, EncodeTest,
    ::testing::Values(
        EncodeCase{"MembersInByteOrder",
                   [] { return NewStructValue("s", {{"b", NewIntegerValue(1)}, {"a", NewStringValue("x")}}); },
                   R"({"a":"x","b":1})"},
        EncodeCase{"ByteOrderPutsCapitalsFirst",
                   [] {
                     // Members are sorted by byte and not by alphabet: \"B\" is 0x42, \"_\" 0x5f,
                     // \"b\" 0x62, and the two-byte character starts with 0xc3, so it comes last.
                     return NewStructValue("s", {{"b", NewIntegerValue(1)},
                                                 {"B", NewIntegerValue(2)},
                                                 {"_", NewIntegerValue(3)},
                                                 {"\xc3\xa9", NewIntegerValue(4)}});
                   },
                   "{\"B\":2,\"_\":3,\"b\":1,\"\xc3\xa9\":4}"},
        EncodeCase{"UnsetOptionalFieldLeftOut", [] { return NewStructValue("s", {{"o", NewOptionalValue()}}); }, "{}"},
        EncodeCase{"MissingFieldLeftOut",
                   [] { return NewStructValue("s", {{"n", nullptr}, {"k", NewBooleanValue(false)}}); },
                   R"({"k":false})"},
        EncodeCase{"SetOptionalFieldIsItsValue",
                   [] { return NewStructValue("s", {{"o", NewOptionalValue(NewStringValue("v"))}}); }, R"({"o":"v"})"},
        EncodeCase{
            "ErrorIsAnObjectOfItsFields",
            [] { return NewErrorValue("com.zandor.e", {{"messages", NewListValue()}, {"data", NewOptionalValue()}}); },
            R"({"messages":[]})"},
        EncodeCase{"ListDropsAbsentElements",
                   [] {
                     // Four items become two, so later elements move forward: the 2 at index 3
                     // ends up at index 1. A reader of the JSON can't tell where the absent ones
                     // were.
                     return ListOf(
                         {NewOptionalValue(), NewIntegerValue(1), nullptr, NewOptionalValue(NewIntegerValue(2))});
                   },
                   "[1,2]"},
        EncodeCase{"NestedContainers",
                   [] {
                     // The void field stays as null, where an unset optional in its place would be
                     // left out, and the empty list is kept as an element.
                     return NewStructValue("s",
                                           {{"l", ListOf({NewStructValue("i", {{"x", NewVoidValue()}}), ListOf({})})}});
                   },
                   R"({"l":[{"x":null},[]]})"},
        EncodeCase{"UnsetOptionalAtTopIsNull", [] { return NewOptionalValue(); }, "null"},
        EncodeCase{"VoidIsNull", [] { return NewVoidValue(); }, "null"},
        EncodeCase{"Booleans", [] { return ListOf({NewBooleanValue(true), NewBooleanValue(false)}); }, "[true,false]"},
        EncodeCase{"IntegerExtremes",
                   [] {
                     // Both ends of the range must come out digit for digit; a detour through a
                     // double would round the maximum up to 9223372036854775808.
                     return ListOf({NewIntegerValue(std::numeric_limits<std::int64_t>::min()),
                                    NewIntegerValue(std::numeric_limits<std::int64_t>::max())});
                   },
                   "[-9223372036854775808,9223372036854775807]"},
        EncodeCase{"SecretIsItsText", [] { return NewSecretValue("p\"w"); }, R"("p\"w")"},
        EncodeCase{"BlobIsPaddedBase64", [] { return NewBlobValue({'h', 'i', '?', 0xfb, 0xff}); }, R"("aGk/+/8=")"},
        EncodeCase{"EmptyBlob", [] { return NewBlobValue({}); }, R"("")"},
        EncodeCase{"DoubleHasADecimal", [] { return NewDoubleValue(3); }, "3.0"}),
    [](const auto& instance) { return instance.param.label; });

// Escapes use a short form where JSON has one and lowercase hex otherwise. The characters <, > and
// & and the separators U+2028 and U+2029 are escaped although JSON allows them raw, while the
// single quote and the delete character 0x7f stay as they are. The case with an embedded NUL
// passes the length 3, because a plain literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    StringEscapes, EncodeTest,
    ::testing::Values(
        EncodeCase{"HtmlCharacters", [] { return NewStringValue("<a href='x'>&</a>"); },
                   R"("\u003ca href='x'\u003e\u0026\u003c/a\u003e")"},
        EncodeCase{"LineAndParagraphSeparators",
                   [] {
                     // The pieces are split because \"b\" and \"c\" are hex digits and would
                     // otherwise extend the escapes before them.
                     return NewStringValue(
                         "a\xe2\x80\xa8"
                         "b\xe2\x80\xa9"
                         "c");
                   },
                   R"("a\u2028b\u2029c")"},
        EncodeCase{"OtherThreeByteCharactersStayRaw", [] { return NewStringValue("\xe2\x80\xa6\xe2\x82\xac"); },
                   "\"\xe2\x80\xa6\xe2\x82\xac\""},
        EncodeCase{"QuotesBackslashesControls", [] { return NewStringValue("q\"b\\n\nt\t\x01"); },
                   R"("q\"b\\n\nt\t\u0001")"},
        EncodeCase{"InvalidUtf8BecomesReplacementCharacter",
                   [] {
                     // Split for the same reason: \"\\xffb\" would be read as a single, too large
                     // escape.
                     return NewStringValue(
                         "a\xff"
                         "b");
                   },
                   "\"a\xef\xbf\xbd"
                   "b\""},
        EncodeCase{"MemberNamesAreEscapedToo", [] { return NewStructValue("s", {{"<k>", NewIntegerValue(1)}}); },
                   R"({"\u003ck\u003e":1})"},
        EncodeCase{"ShortControlEscapesLowercaseHexAndRawDelete", [] { return NewStringValue("\b\f\r\x1f\x7f"); },
                   "\"\\b\\f\\r\\u001f\x7f\""},
        EncodeCase{"EmbeddedNul", [] { return NewStringValue(std::string("a\0b", 3)); }, R"("a\u0000b")"},
        EncodeCase{"TwoAndFourByteCharactersStayRaw", [] { return NewStringValue("\xc3\xa9\xf0\x9f\x98\x80"); },
                   "\"\xc3\xa9\xf0\x9f\x98\x80\""},
        EncodeCase{"HighestCodePointStaysRaw", [] { return NewStringValue("\xf4\x8f\xbf\xbf"); },
                   "\"\xf4\x8f\xbf\xbf\""},
        EncodeCase{"ReplacementCharacterItselfStaysRaw", [] { return NewStringValue("\xef\xbf\xbd"); },
                   "\"\xef\xbf\xbd\""}),
    [](const auto& instance) { return instance.param.label; });

// Ill-formed UTF-8: one U+FFFD for a byte that cannot start a sequence and
// one for each sequence that breaks off (its lead and the continuation
// bytes that fitted); the breaking byte is then read on its own.
#define U_FFFD "\xef\xbf\xbd"
// In E0 9F 80 the second byte doesn't fit after E0, so E0 is replaced alone, and 9F and 80, which
// can't start a sequence, follow with one each, making three. In E2 82 z the first two bytes fit
// together and give a single replacement, and the z is kept. In C3 C3 A9 the second C3 breaks the
// first sequence and then starts a good one of its own.
INSTANTIATE_TEST_SUITE_P(
    IllFormedUtf8, EncodeTest,
    ::testing::Values(
        EncodeCase{"LoneSurrogate", [] { return NewStringValue("\xed\xa0\x80"); }, "\"" U_FFFD U_FFFD U_FFFD "\""},
        EncodeCase{"OverlongTwoByte", [] { return NewStringValue("\xc0\xaf"); }, "\"" U_FFFD U_FFFD "\""},
        EncodeCase{"OverlongThreeByte", [] { return NewStringValue("\xe0\x9f\x80"); }, "\"" U_FFFD U_FFFD U_FFFD "\""},
        EncodeCase{"AboveTheLastCodePoint", [] { return NewStringValue("\xf4\x90\x80\x80"); },
                   "\"" U_FFFD U_FFFD U_FFFD U_FFFD "\""},
        EncodeCase{"ByteThatNeverStartsASequence", [] { return NewStringValue("\xf5"); }, "\"" U_FFFD "\""},
        EncodeCase{"SequenceCutByTheEnd", [] { return NewStringValue("a\xe2\x82"); }, "\"a" U_FFFD "\""},
        EncodeCase{"SequenceCutByAsciiKeepsTheAscii", [] { return NewStringValue("\xe2\x82z"); }, "\"" U_FFFD "z\""},
        EncodeCase{"SequenceCutByANewLead", [] { return NewStringValue("\xc3\xc3\xa9"); }, "\"" U_FFFD "\xc3\xa9\""},
        EncodeCase{"SequenceCutByAnEscapedCharacter", [] { return NewStringValue("\xe2<"); }, "\"" U_FFFD "\\u003c\""}),
    [](const auto& instance) { return instance.param.label; });
#undef U_FFFD

TEST(JsonDoubleTextTest, FixedPointWithTheCountedDecimals) {
  // The decimals equal the number of characters after the point in the shortest general notation,
  // exponent included, and there is at least one. 1234567 is 1.234567e+06 there, and
  // \"234567e+06\" has ten characters, hence ten zeros; 1.5e+06 has \"5e+06\", hence five. 1e+21
  // has no point and gets one decimal. Negative zero keeps its sign.
  const std::pair<double, std::string> cases[] = {
      {5, "5.0"},
      {2.5, "2.5"},
      {-0.125, "-0.125"},
      {0.000123, "0.000123"},
      {1000000, "1000000.0"},
      {1234567, "1234567.0000000000"},
      {-0.0, "-0.0"},
      {0, "0.0"},
      {123456, "123456.0"},
      {0.1, "0.1"},
      {1e21, "1000000000000000000000.0"},
      // Below 1e-4 the shortest digits decide the decimals.
      {0.000015, "0.000015"},
      {1e-7, "0.0000001"},
      {-2.5e-10, "-0.00000000025"},
      // Either side of the edges of plain general notation.
      {0.0001, "0.0001"},
      {9.5e-5, "0.000095"},
      {999999.5, "999999.5"},
      {1.5e6, "1500000.00000"},
  };
  // The function returns an optional, so a missing text would fail the comparison too.
  for (const auto& [value, text] : cases) EXPECT_EQ(JsonDoubleText(value), text) << value;
}

// Long texts, checked by their integer digits and decimals: an exponent of
// three digits counts three decimals, and the smallest values keep every
// decimal their shortest digits need.
TEST(JsonDoubleTextTest, DecimalsOfLongTexts) {
  struct Case {
    double value;
    std::size_t integerDigits;
    std::size_t decimals;
  };
  // 1.5e+100 has \"5e+100\" after the point, which makes six decimals. The largest double,
  // 1.7976931348623157e+308, has sixteen digits and five characters of exponent there, making 21.
  // For 5e-324 the single digit stands at the 324th decimal, so fewer decimals would turn the
  // value into zero.
  const Case cases[] = {
      {1e100, 101, 1},   // 1e+100
      {1.5e100, 101, 6},  // 1.5e+100
      {std::numeric_limits<double>::max(), 309, 21},
      {5e-324, 1, 324},
      {-1e-300, 1, 300},
  };
  for (const auto& c : cases) {
    const auto text = JsonDoubleText(c.value);
    ASSERT_TRUE(text) << c.value;
    const std::size_t dot = text->find('.');
    ASSERT_NE(dot, std::string::npos) << *text;
    // A leading minus is not an integer digit: in the text for -1e-300 the point is at index 2,
    // and taking off the sign leaves 1.
    EXPECT_EQ(dot - (text->front() == '-'), c.integerDigits) << c.value;
    EXPECT_EQ(text->size() - dot - 1, c.decimals) << c.value;
  }
}

// A failure is described by its id and its named arguments, and both are compared in full, so an
// extra argument would fail the case as well.
struct EncodeFailureCase {
  std::string label;
  std::function<DataValuePtr()> value;
  std::string id;
  l10n::ErrorArgs args;
};

class EncodeFailureTest : public ::testing::TestWithParam<EncodeFailureCase> {};

TEST_P(EncodeFailureTest, EndsTheWholeEncoding) {
  auto encoded = DataValueToJsonEncoder().Encode(GetParam().value());
  // On an unexpected success the text that was written is shown.
  ASSERT_FALSE(encoded.has_value()) << *encoded;
  EXPECT_EQ(encoded.error().ID(), GetParam().id);
  EXPECT_EQ(encoded.error().Args(), GetParam().args);
}

// Text of the inner error as it appears once it has been wrapped into the message of the outer
// one.
const char kTypeError[] = "Error serializing DataValue of type 'OPAQUE'";

// The id depends on depth for kinds the encoder can't write: at the top their own error is
// returned, but inside a structure or an optional its text becomes the message of the marshalling
// error. Numbers that JSON can't express give the marshalling error at any depth. A null at the
// top is an error with the type \"nil\", although a null inside a container is merely left out.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncodeFailureTest,
    ::testing::Values(
        EncodeFailureCase{"NaN",
                          [] { return NewDoubleValue(std::nan("")); },
                          "plix.data.serializers.json.marshall.error",
                          {{"errorMessage", "json: unsupported value: NaN"}}},
        EncodeFailureCase{"InfinityDeepInside",
                          [] {
                            // The infinity sits two levels down, in a list inside a structure, and
                            // the message still gives just the value, without the path to it.
                            return NewStructValue(
                                "s", {{"l", ListOf({NewDoubleValue(-std::numeric_limits<double>::infinity())})}});
                          },
                          "plix.data.serializers.json.marshall.error",
                          {{"errorMessage", "json: unsupported value: -Inf"}}},
        EncodeFailureCase{"UnsupportedKindAtTopIsReturnedUnchanged",
                          [] { return std::make_shared<OpaqueThing>(); },
                          "plix.data.serializers.rest.datavalue.error",
                          {{"type", "OPAQUE"}}},
        EncodeFailureCase{
            "NullAtTop", [] { return nullptr; }, "plix.data.serializers.rest.datavalue.error", {{"type", "nil"}}},
        EncodeFailureCase{"UnsupportedKindNestedIsWrapped",
                          [] { return NewStructValue("s", {{"x", std::make_shared<OpaqueThing>()}}); },
                          "plix.data.serializers.json.marshall.error",
                          {{"errorMessage", kTypeError}}},
        EncodeFailureCase{"UnsupportedKindInsideOptional",
                          [] { return NewOptionalValue(std::make_shared<OpaqueThing>()); },
                          "plix.data.serializers.json.marshall.error",
                          {{"errorMessage", kTypeError}}}),
    [](const auto& instance) { return instance.param.label; });

}  // namespace
}  // namespace plix::cleanjson
