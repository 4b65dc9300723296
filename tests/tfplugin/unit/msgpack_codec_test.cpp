/*
 * Pins the exact bytes EncodeMsgpack writes for the values of a block and the values DecodeMsgpack
 * reads back, the block deciding which type each attribute must have. The encoding tests mostly
 * compare whole byte strings, so a change of form fails them even when it would still decode. The
 * decoding tests feed hand-written bytes: other number forms, unknown keys, cut-off input and
 * sizes the input cannot hold. The last test joins both directions on the fixtures' resource.
 */
#include "tfplugin/internal/msgpack_codec.hpp"

#include <gtest/gtest.h>

#include "tfplugin/unit/fixtures.hpp"

namespace tfplugin::internal {
namespace {

using fixtures::Obj;

// Takes ints so that 0xc0 and 'n' can stand in one list, which as signed chars would be a
// narrowing error. Appending byte by byte also keeps zero bytes, where a string made from a C
// literal would end.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

// The Provider role leaves the block with just this attribute, so the maps below open with 0x81, a
// map of one entry, and go on with 0xa1 'n', a one-byte string as key.
std::shared_ptr<const Block> OneString() { return BuildBlock({{"n", String().Optional()}}, BlockRole::Provider); }

// An attribute missing from the object is still written, as a key with nil (0xc0), so the map
// keeps the block's size. A null object is a lone nil with no map around it.
TEST(MsgpackEncode, WritesTheHostsForms) {
  struct Case {
    const char* what;
    Value object;
    std::string bytes;
  } cases[] = {
      {"string", Obj({{"n", Value("a")}}), Bytes({0x81, 0xa1, 'n', 0xa1, 'a'})},
      {"null attribute", Obj({}), Bytes({0x81, 0xa1, 'n', 0xc0})},
      {"unknown as extension 0", Obj({{"n", Value::Unknown()}}), Bytes({0x81, 0xa1, 'n', 0xd4, 0x00, 0x00})},
      {"null object", Value::Null(), Bytes({0xc0})},
  };
  for (const auto& c : cases) {
    auto encoded = EncodeMsgpack(*OneString(), c.object);
    ASSERT_TRUE(encoded) << c.what << ": " << encoded.error();
    EXPECT_EQ(*encoded, c.bytes) << c.what;
  }
}

// Whole numbers in the signed range go as integers, every other number as
// float64, 2^64 included (uint64's maximum from the host, read as a double).
TEST(MsgpackEncode, NumbersOutsideTheSignedRangeGoAsFloat64) {
  auto block = BuildBlock({{"n", Int().Optional()}}, BlockRole::Provider);
  // The float cases follow from the layout of a double: 2^64 has the biased exponent 1023 + 64 =
  // 1087 = 0x43f and no fraction bits, giving 0x43f0 and zeros; the minus sign sets the top bit,
  // giving 0xc3f0. INT64_MAX, being positive, goes in the unsigned form 0xcf.
  struct Case {
    const char* what;
    Value number;
    std::string bytes;
  } cases[] = {
      {"INT64_MAX", Value(int64_t{9223372036854775807}),
       Bytes({0x81, 0xa1, 'n', 0xcf, 0x7f, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff})},
      {"a fraction", Value(1.5), Bytes({0x81, 0xa1, 'n', 0xcb, 0x3f, 0xf8, 0, 0, 0, 0, 0, 0})},
      {"2^64", Value(18446744073709551616.0), Bytes({0x81, 0xa1, 'n', 0xcb, 0x43, 0xf0, 0, 0, 0, 0, 0, 0})},
      {"-2^64", Value(-18446744073709551616.0), Bytes({0x81, 0xa1, 'n', 0xcb, 0xc3, 0xf0, 0, 0, 0, 0, 0, 0})},
  };
  for (const auto& c : cases) {
    auto encoded = EncodeMsgpack(*block, Obj({{"n", c.number}}));
    ASSERT_TRUE(encoded) << c.what << ": " << encoded.error();
    EXPECT_EQ(*encoded, c.bytes) << c.what;
  }
  // What the fuzz target met: uint64's maximum decodes, encodes and decodes
  // to the same number.
  auto decoded = DecodeMsgpack(*block, Bytes({0x81, 0xa1, 'n', 0xcf, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}));
  ASSERT_TRUE(decoded) << decoded.error();
  auto encoded = EncodeMsgpack(*block, *decoded);
  ASSERT_TRUE(encoded) << encoded.error();
  auto again = DecodeMsgpack(*block, *encoded);
  ASSERT_TRUE(again) << again.error();
  // The maximum is 2^64 - 1, which needs 64 significant bits where a double has 53, so the first
  // decoding already rounds it to 2^64. From there the number must stay put.
  EXPECT_EQ(again->Get("n"), Value(18446744073709551616.0));
}

TEST(MsgpackEncode, AbsentBlockListsAreEmptyListsAndExtraKeysAreDropped) {
  auto block = BuildBlock({{"b", ListOfBlocks({{"x", String().Optional()}}).Optional()}}, BlockRole::Provider);
  auto encoded = EncodeMsgpack(*block, Obj({{"stray", Value("s")}}));
  ASSERT_TRUE(encoded);
  // 0x90 is an empty array, where an absent plain attribute would give 0xc0. The stray key must
  // not be counted either: the map header still says one entry.
  EXPECT_EQ(*encoded, Bytes({0x81, 0xa1, 'b', 0x90}));
}

TEST(MsgpackEncode, AValueOfTheWrongTypeIsAnErrorNamingItsPlace) {
  auto block = fixtures::ThingBlock();
  auto encoded = EncodeMsgpack(*block, Obj({{"rule", Value::List({Obj({{"port", Value("eighty")}})})}}));
  ASSERT_FALSE(encoded);
  // The path leads from the outside in: the block's name, the item's index in the list, then the
  // attribute within the item.
  EXPECT_EQ(encoded.error(), "rule: 0: port: value of the wrong type");
}

TEST(MsgpackDecode, ReadsEveryExtensionAsUnknownAndNumbersInAllForms) {
  auto block = BuildBlock({{"n", Int().Optional()}}, BlockRole::Provider);
  // In the extension 12 case 0xc7 announces a payload of three bytes, which the reader has to step
  // over whole. 0xcd 0x01 0x00 is a 16-bit 256 and a lone 0xff is -1. The text "42" counts as a
  // number because the attribute is one.
  struct Case {
    const char* what;
    std::string bytes;
    Value expected;
  } cases[] = {
      {"extension 0", Bytes({0x81, 0xa1, 'n', 0xd4, 0x00, 0x00}), Value::Unknown()},
      // An unknown with a refinement: not null (key 1 = false).
      {"extension 12", Bytes({0x81, 0xa1, 'n', 0xc7, 0x03, 0x0c, 0x81, 0x01, 0xc2}), Value::Unknown()},
      {"positive integer", Bytes({0x81, 0xa1, 'n', 0xcd, 0x01, 0x00}), Value(256)},
      {"negative integer", Bytes({0x81, 0xa1, 'n', 0xff}), Value(-1)},
      {"float", Bytes({0x81, 0xa1, 'n', 0xcb, 0x3f, 0xf8, 0, 0, 0, 0, 0, 0}), Value(1.5)},
      {"decimal string", Bytes({0x81, 0xa1, 'n', 0xa2, '4', '2'}), Value(42)},
      {"nil", Bytes({0x81, 0xa1, 'n', 0xc0}), Value()},
  };
  for (const auto& c : cases) {
    auto decoded = DecodeMsgpack(*block, c.bytes);
    ASSERT_TRUE(decoded) << c.what << ": " << decoded.error();
    EXPECT_EQ(decoded->Get("n"), c.expected) << c.what;
  }
}

TEST(MsgpackDecode, MissingAttributesReadNullAndUnknownOnesAreIgnored) {
  auto decoded = DecodeMsgpack(*OneString(), Bytes({0x81, 0xa1, 'z', 0xa1, 'a'}));
  ASSERT_TRUE(decoded);
  // The result has the block's attributes whatever the input's keys are: n appears as null and z
  // leaves no trace.
  EXPECT_EQ(*decoded, Obj({{"n", Value()}}));
}

TEST(MsgpackDecode, RejectsWrongTypesAndMalformedInput) {
  auto wrong = DecodeMsgpack(*OneString(), Bytes({0x81, 0xa1, 'n', 0x05}));
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(), "n: expected a string");
  EXPECT_FALSE(DecodeMsgpack(*OneString(), Bytes({0x81, 0xa1})));  // cut short
}

// `depth` one-element arrays around a nil.
std::string NestedArrays(std::size_t depth) {
  // 0x91 opens an array of one item, so each level costs a single byte and the length of the input
  // alone does little to limit the depth.
  std::string bytes(depth, '\x91');
  bytes.push_back('\xc0');
  return bytes;
}

// A claimed size larger than the bytes that follow fails at once, without
// an attempt to allocate for it; so does nesting far deeper than any schema.
TEST(MsgpackDecode, ClaimedSizesAreBoundedByTheInput) {
  const struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"map of 2^32-1 entries", Bytes({0xdf, 0xff, 0xff, 0xff, 0xff})},
      {"array of 2^32-1 items", Bytes({0x81, 0xa1, 'n', 0xdd, 0xff, 0xff, 0xff, 0xff})},
      {"string of 4 GB", Bytes({0x81, 0xa1, 'n', 0xdb, 0xff, 0xff, 0xff, 0xff})},
      {"binary of 4 GB", Bytes({0x81, 0xa1, 'n', 0xc6, 0xff, 0xff, 0xff, 0xff})},
      {"extension of 4 GB", Bytes({0x81, 0xa1, 'n', 0xc9, 0xff, 0xff, 0xff, 0xff, 0x00})},
      {"arrays nested 100,000 deep", NestedArrays(100'000)},
  };
  for (const auto& c : cases) {
    auto decoded = DecodeMsgpack(*OneString(), c.bytes);
    ASSERT_FALSE(decoded) << c.what;
    EXPECT_TRUE(decoded.error().starts_with("malformed msgpack: ")) << c.what << ": " << decoded.error();
    // A failed allocation that was caught and reported could carry the same prefix, so its name
    // must not appear in the message: the size has to be refused before memory is asked for.
    EXPECT_EQ(decoded.error().find("bad_alloc"), std::string::npos) << c.what << ": " << decoded.error();
  }
}

// Everything the host sends comes back as it went, through nested blocks,
// lists, maps, unknowns and nulls.
TEST(MsgpackCodec, RoundTripsAWholeResource) {
  auto block = fixtures::ThingBlock();
  // Unknowns sit at three depths here: an attribute (serial), a map entry (labels) and an
  // attribute inside a block (rule_id).
  Value state = fixtures::ThingConfig({
      {"name", Value("n")},
      {"size", Value(3)},
      {"enabled", Value(true)},
      {"tags", Value(std::vector<std::string>{"a", "b"})},
      {"labels", Value::Map({{"k", Value("v")}, {"u", Value::Unknown()}})},
      {"rule", Value::List({Obj({{"port", Value(80)}, {"proto", Value("udp")}, {"rule_id", Value::Unknown()}})})},
      {"endpoints", Value::List({Obj({{"url", Value("https://x")}})})},
      {"timeouts", Obj({{"create", Value("1h")}, {"delete", Value()}})},
      {"serial", Value::Unknown()},
  });
  auto encoded = EncodeMsgpack(*block, state);
  ASSERT_TRUE(encoded) << encoded.error();
  auto decoded = DecodeMsgpack(*block, *encoded);
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(*decoded, state);
}

}  // namespace
}  // namespace tfplugin::internal
