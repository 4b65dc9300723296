/*
 * Checks how JSON text becomes a tree of data values, which texts are refused, and that values
 * survive encoding and decoding. Most tests go through one helper that expects success and hands
 * back the value; the failing ones call the decoder directly and look at its error. Limits on
 * nesting and on the number of values end the decoding of the whole text with an error of their
 * own, apart from plain syntax errors.
 */
#include <gtest/gtest.h>

#include "runtime/data/data_values.hpp"
#include "runtime/data/serializers/cleanjson/data_value_to_json_encoder.hpp"
#include "runtime/data/serializers/cleanjson/json_to_data_value_decoder.hpp"

namespace plix::cleanjson {
namespace {

using namespace plix::data;

// A failed decoding is recorded as a test failure and gives null, so a caller that goes on to use
// the value should check it first.
DataValuePtr DecodeOk(std::string_view json, TrailingText trailing = TrailingText::kReject) {
  auto decoded = JsonToDataValueDecoder().Decode(json, trailing);
  EXPECT_TRUE(decoded.has_value()) << json << ": " << decoded.error().Text();
  return decoded.value_or(nullptr);
}

TEST(JsonDecoderTest, NumbersByTheirText) {
  // A row uses either the integer or the number, depending on its type; the other one is a zero
  // that is not compared.
  struct Case {
    std::string json;
    DataType type;
    std::int64_t integer;
    double number;
  };
  // The spelling decides the type: digits alone make an integer if they fit 64 bits, while a point
  // or an exponent makes a double even for whole numbers such as 3.0 or 1e2. A number too small
  // for a double, such as 1e-400, becomes 0.0 and is no error.
  const Case cases[] = {
      {"3", DataType::Integer, 3, 0},
      {"-0", DataType::Integer, 0, 0},
      {"-9223372036854775808", DataType::Integer, std::numeric_limits<std::int64_t>::min(), 0},
      {"9223372036854775807", DataType::Integer, std::numeric_limits<std::int64_t>::max(), 0},
      {"3.0", DataType::Double, 0, 3.0},
      {"1e2", DataType::Double, 0, 100.0},
      {"-2.5E-3", DataType::Double, 0, -0.0025},
      // Integers beyond 64 bits fall back to doubles.
      {"9223372036854775808", DataType::Double, 0, 9223372036854775808.0},
      {"-9223372036854775809", DataType::Double, 0, -9223372036854775809.0},
      {"123456789012345678901234567890", DataType::Double, 0, 123456789012345678901234567890.0},
      {"1e-400", DataType::Double, 0, 0.0},
  };
  for (const auto& c : cases) {
    auto value = DecodeOk(c.json);
    ASSERT_NE(value, nullptr) << c.json;
    ASSERT_EQ(value->Type(), c.type) << c.json;
    if (c.type == DataType::Integer) {
      EXPECT_EQ(As<IntegerValue>(value)->Value(), c.integer) << c.json;
    } else {
      EXPECT_EQ(As<DoubleValue>(value)->Value(), c.number) << c.json;
    }
  }
}

TEST(JsonDecoderTest, NumberTooLargeForADoubleFails) {
  // Overflow is an error, unlike underflow, and a single such number inside a list fails the whole
  // text.
  for (const char* json : {"1e400", "[1, -1e999]"}) {
    auto decoded = JsonToDataValueDecoder().Decode(json);
    ASSERT_FALSE(decoded.has_value());
    ASSERT_NE(decoded.error().RuntimeError(), nullptr);
    EXPECT_EQ(decoded.error().RuntimeError()->ID(), "plix.data.invalid.json.number");
    EXPECT_EQ(decoded.error().Text(), "json.Number neither Int64 nor Float64");
  }
}

TEST(JsonDecoderTest, ObjectsArraysAndNulls) {
  auto object = As<StructValue>(DecodeOk(R"({"a": null, "b": [1, null, "x"], "c": {}, "d": true})"));
  ASSERT_NE(object, nullptr);
  // JSON objects carry no type name, so the structure's name stays empty.
  EXPECT_EQ(object->Name(), "");
  EXPECT_EQ(object->FieldNames(), (std::vector<std::string>{"a", "b", "c", "d"}));

  // A null member is kept as a field holding an unset optional, so it differs from a member that
  // isn't there.
  auto a = As<OptionalValue>(object->Field("a").value());
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(a->IsSet());

  auto b = object->List("b").value();
  // The size of 3 counts the null, so the elements after it keep their index.
  ASSERT_EQ(b->Size(), 3u);
  EXPECT_EQ(As<IntegerValue>(b->Get(0))->Value(), 1);
  EXPECT_FALSE(As<OptionalValue>(b->Get(1))->IsSet());  // nulls stay in place
  EXPECT_EQ(As<StringValue>(b->Get(2))->Value(), "x");

  EXPECT_TRUE(object->Struct("c").value()->Fields().empty());
  EXPECT_TRUE(As<BooleanValue>(object->Field("d").value())->Value());

  EXPECT_TRUE(As<ListValue>(DecodeOk("[]"))->IsEmpty());
  EXPECT_FALSE(As<OptionalValue>(DecodeOk("null"))->IsSet());
}

TEST(JsonDecoderTest, DuplicateMemberKeepsTheLast) {
  auto object = As<StructValue>(DecodeOk(R"({"k": 1, "k": 2})"));
  EXPECT_EQ(As<IntegerValue>(object->Field("k").value())->Value(), 2);
}

TEST(JsonDecoderTest, StringsAreUnescapedAndInvalidUtf8Repaired) {
  EXPECT_EQ(As<StringValue>(DecodeOk(R"("\u003c\u00e9\n")"))->Value(), "<\xc3\xa9\n");
  // The literal is split after \\xff because \"b\" is a hex digit and would be read as part of the
  // escape. The single bad byte becomes the three bytes of U+FFFD.
  EXPECT_EQ(As<StringValue>(DecodeOk("\"a\xff"
                                     "b\""))
                ->Value(),
            "a\xef\xbf\xbd"
            "b");
}

TEST(JsonDecoderTest, SyntaxErrors) {
  // Empty and blank texts are syntax errors too. \"[1] [2]\" fails because text after the first
  // value is refused by default, and the byte 0xff, repaired inside a string, is an error outside
  // one.
  for (const char* json : {"", "   ", "{", "[1,]", "{\"a\" 1}", "nul", "[1] [2]", "\xff"}) {
    auto decoded = JsonToDataValueDecoder().Decode(json);
    ASSERT_FALSE(decoded.has_value()) << json;
    EXPECT_TRUE(decoded.error().IsSyntaxError()) << json;
    EXPECT_FALSE(decoded.error().Text().empty());
  }
}

// The parser quotes the token it failed in; of a long token the error
// keeps a short printable piece, whatever the reply held.
TEST(JsonDecoderTest, SyntaxErrorQuotesOnlyAShortPieceOfTheText) {
  // Three kinds of long token: a string that is never closed, one full of control characters, and
  // a misspelt literal.
  for (const std::string& json :
       {"\"" + std::string(1'000'000, 'a'), "[\"" + std::string(100'000, '\x01'), "tru" + std::string(100'000, 'e')}) {
    auto decoded = JsonToDataValueDecoder().Decode(json);
    ASSERT_FALSE(decoded.has_value());
    EXPECT_TRUE(decoded.error().IsSyntaxError());
    // The bound covers the entire message, not just the quoted piece; the failure output is cut as
    // well, so a broken limit doesn't flood the log.
    EXPECT_LE(decoded.error().Text().size(), 400u) << decoded.error().Text().substr(0, 400);
    EXPECT_EQ(decoded.error().Text().find('\x01'), std::string::npos);
  }
}

// Wraps the number 1 in the given brackets; Nested(2, \"[\", \"]\") gives \"[[1]]\".
std::string Nested(std::size_t depth, std::string_view open, std::string_view close) {
  std::string json;
  for (std::size_t i = 0; i < depth; ++i) json += open;
  json += "1";
  for (std::size_t i = 0; i < depth; ++i) json += close;
  return json;
}

// Up to the nesting limit a reply decodes; beyond it, however deep, it
// fails with one clear error (and the partial tree goes without a crash).
TEST(JsonDecoderTest, NestingBeyondTheLimitFails) {
  // Lists and objects each count as one level, and the number inside adds none, so exactly the
  // limit still passes.
  EXPECT_NE(DecodeOk(Nested(kMaxJsonNesting, "[", "]")), nullptr);
  EXPECT_NE(DecodeOk(Nested(kMaxJsonNesting, "{\"a\":", "}")), nullptr);
  const std::string tooDeep = "JSON text nested deeper than " + std::to_string(kMaxJsonNesting) + " levels";
  // The second text opens two levels per round, 600,000 in all. The third is never closed and yet
  // gets the nesting error, so the limit has to act while reading, before the missing brackets are
  // noticed.
  for (const std::string& json :
       {Nested(kMaxJsonNesting + 1, "[", "]"), Nested(300'000, "{\"a\":[", "]}"), std::string(300'000, '[')}) {
    auto decoded = JsonToDataValueDecoder().Decode(json);
    ASSERT_FALSE(decoded.has_value()) << json.size();
    EXPECT_EQ(decoded.error().Text(), tooDeep);
  }
}

// Every value counts towards the limit, containers and nulls included; one
// past it fails the whole text with the clear error.
TEST(JsonDecoderTest, MoreValuesThanTheLimitFail) {
  const std::string tooMany = "The JSON text holds more than 5 values, the limit of one reply";
  // Member names don't count, containers do. \"[1,2,3,4]\" is one list and four numbers, which
  // makes 5 and fits; the object with \"a\" and \"b\" also comes to 5. Five objects inside each
  // other around a 1 make 6, as does a list of five empty lists, and both fail.
  struct Case {
    const char* json;
    bool fits;
  } cases[] = {
      {"[1,2,3,4]", true},
      {R"({"a":[null,"x"],"b":true})", true},
      {"[1,2,3,4,5]", false},
      {R"({"a":{"b":{"c":{"d":{"e":1}}}}})", false},
      {R"([[],[],[],[],[]])", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    auto decoded = JsonToDataValueDecoder(5).Decode(c.json);
    EXPECT_EQ(decoded.has_value(), c.fits);
    if (!c.fits) {
      ASSERT_FALSE(decoded.has_value());
      ASSERT_NE(decoded.error().RuntimeError(), nullptr);
      EXPECT_EQ(decoded.error().RuntimeError()->ID(), kTooManyValuesKey);
      EXPECT_EQ(decoded.error().Text(), tooMany);
    }
  }
}

TEST(JsonDecoderTest, TrailingTextCanBeIgnored) {
  auto value = DecodeOk(R"({"a":1} trailing garbage)", TrailingText::kIgnore);
  ASSERT_NE(As<StructValue>(value), nullptr);
  EXPECT_TRUE(As<StructValue>(value)->HasField("a"));
  // Ignoring trailing text doesn't make the value itself optional, so an empty text still fails.
  EXPECT_FALSE(JsonToDataValueDecoder().Decode("", TrailingText::kIgnore).has_value());
}

TEST(JsonCodecTest, DoubleSurvivesARoundTripAsADouble) {
  // The encoder writes 3.0 and not 3; without the decimal the value would come back as an integer,
  // as the last line shows.
  auto encoded = DataValueToJsonEncoder().Encode(NewDoubleValue(3));
  ASSERT_TRUE(encoded.has_value());
  auto decoded = DecodeOk(*encoded);
  ASSERT_EQ(decoded->Type(), DataType::Double);
  EXPECT_EQ(As<DoubleValue>(decoded)->Value(), 3.0);
  EXPECT_EQ(DecodeOk("3")->Type(), DataType::Integer);
}

TEST(JsonCodecTest, StructureRoundTrip) {
  // The text is already in the encoder's own form, with sorted members, no spaces and an escaped
  // \"<\", so the round trip can be compared byte for byte.
  const std::string json = R"({"list":[1,2.5,"\u003c"],"nested":{"flag":false},"text":"x"})";
  auto encoded = DataValueToJsonEncoder().Encode(DecodeOk(json));
  ASSERT_TRUE(encoded.has_value());
  EXPECT_EQ(*encoded, json);
}

}  // namespace
}  // namespace plix::cleanjson
