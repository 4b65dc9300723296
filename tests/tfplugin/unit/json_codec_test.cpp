#include "tfplugin/internal/json_codec.hpp"

#include <gtest/gtest.h>

#include "tfplugin/unit/fixtures.hpp"

namespace tfplugin::internal {
namespace {

using fixtures::Obj;

// Stored state as the host keeps it, written by an older schema: it had an
// attribute that is gone and lacks ones that are new.
TEST(JsonState, ReadsStoredStateIntoTheCurrentSchema) {
  auto block = fixtures::ThingBlock();
  auto state = DecodeJson(*block, R"({
    "id": "t-1", "name": "n", "size": 3, "retired_attribute": "x",
    "tags": ["a"], "labels": {"k": "v"},
    "rule": [{"port": 443, "proto": "tcp", "rule_id": "r1"}],
    "timeouts": {"create": "2h", "delete": null}
  })");
  ASSERT_TRUE(state) << state.error();
  EXPECT_EQ(state->Get("id"), Value("t-1"));
  EXPECT_EQ(state->Get("size"), Value(3));
  EXPECT_EQ(state->Get("tags"), Value(std::vector<std::string>{"a"}));
  EXPECT_EQ(state->Get("labels"), Value::Map({{"k", Value("v")}}));
  EXPECT_EQ(state->Get("rule"),
            Value::List({Obj({{"port", Value(443)}, {"proto", Value("tcp")}, {"rule_id", Value("r1")}})}));
  EXPECT_EQ(state->Get("timeouts"), Obj({{"create", Value("2h")}, {"delete", Value()}}));
  EXPECT_TRUE(state->Get("region").IsNull());
  EXPECT_FALSE(state->AsMap().contains("retired_attribute"));
}

TEST(JsonState, ReportsMalformedOrMistypedState) {
  auto block = fixtures::ThingBlock();
  EXPECT_EQ(DecodeJson(*block, "{").error(), "malformed JSON");
  EXPECT_EQ(DecodeJson(*block, R"({"size": "three"})").error(), "size: expected a number");
  EXPECT_EQ(DecodeJson(*block, R"({"rule": [{"port": true}]})").error(), "rule: 0: port: expected a number");
}

// Stored state is read straight into values where it has the plain form the
// host writes, and by the document parser otherwise: both must give the
// same values, whichever reads a text.
TEST(JsonState, ReadsEveryFormOfAValueAlike) {
  auto block = fixtures::ThingBlock();
  const struct {
    const char* text;
    const char* attribute;
    Value expected;
  } cases[] = {
      {R"({"name": "plain"})", "name", Value("plain")},
      {R"({"name":"q\"b\\s\/n\nt\tr\rb\bf\f"})", "name", Value("q\"b\\s/n\nt\tr\rb\bf\f")},
      {R"({"name": "caf\u00e9 \ud83d\ude00"})", "name", Value("caf\xc3\xa9 \xf0\x9f\x98\x80")},
      {"{\"name\": \"caf\xc3\xa9\"}", "name", Value("caf\xc3\xa9")},
      {R"({"name": ""})", "name", Value("")},
      {R"({"size": -42})", "size", Value(-42)},
      {R"({"size": -0})", "size", Value(0)},
      {R"({"size": 9223372036854775807})", "size", Value(int64_t{9223372036854775807})},
      {R"({"size": 18446744073709551615})", "size", Value(18446744073709551615.0)},
      {R"({"size": 99999999999999999999999})", "size", Value(1e23)},
      {R"({"size": 2.5})", "size", Value(2.5)},
      {R"({"size": 3e2})", "size", Value(300.0)},
      {R"({"enabled": false})", "enabled", Value(false)},
      {R"({"enabled": true})", "enabled", Value(true)},
      {R"({"note": null})", "note", Value()},
      {R"({"tags": []})", "tags", Value::List({})},
      {R"({"tags": ["a", null, "c"]})", "tags", Value::List({Value("a"), Value(), Value("c")})},
      {R"({"labels": {}})", "labels", Value::Map({})},
      {R"({"labels": {"b": "2", "a": null}})", "labels", Value::Map({{"a", Value()}, {"b", Value("2")}})},
      {R"({"labels": {"k": "first", "k": "last"}})", "labels", Value::Map({{"k", Value("last")}})},
      {R"({"name": "first", "name": "last"})", "name", Value("last")},
      {R"({"rule": [null, {"port": 1}]})", "rule",
       Value::List({Value(), Obj({{"port", Value(1)}, {"proto", Value()}, {"rule_id", Value()}})})},
      {R"({"timeouts": null})", "timeouts", Value()},
      {R"({"timeouts": {}})", "timeouts", Obj({{"create", Value()}, {"delete", Value()}})},
      {" \t\r\n{ \"name\" :\n\"spaced\" , \"size\" : 7 }\n ", "name", Value("spaced")},
      {R"({"size": 1, "name": "out of order"})", "name", Value("out of order")},
      {R"({"retired": {"nested": [1, "x"]}, "name": "kept"})", "name", Value("kept")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto state = DecodeJson(*block, c.text);
    ASSERT_TRUE(state) << state.error();
    EXPECT_EQ(state->Get(c.attribute), c.expected);
    EXPECT_EQ(state->AsMap().size(), block->attributes.size());
  }
  auto whole = DecodeJson(*block, "null");
  ASSERT_TRUE(whole) << whole.error();
  EXPECT_TRUE(whole->IsNull());
}

TEST(JsonState, RejectsMalformedTextAlike) {
  auto block = fixtures::ThingBlock();
  for (const char* text :
       {"", "{", "{}x", R"({"name": "a",})", R"({"size": 01})", R"({"size": -})", "{\"name\": \"a\nb\"}",
        "{\"name\": \"\xff\"}", R"({"name": "\q"})", R"({"name" "a"})", R"({"enabled": tru})"}) {
    SCOPED_TRACE(text);
    auto state = DecodeJson(*block, text);
    ASSERT_FALSE(state);
    EXPECT_EQ(state.error(), "malformed JSON");
  }
  EXPECT_EQ(DecodeJson(*block, R"({"name": 5})").error(), "name: expected a string");
  EXPECT_EQ(DecodeJson(*block, R"({"tags": "a"})").error(), "tags: expected a list");
  EXPECT_EQ(DecodeJson(*block, R"({"labels": {"k": 1}})").error(), "labels: k: expected a string");
  EXPECT_EQ(DecodeJson(*block, R"({"enabled": "true"})").error(), "enabled: expected a boolean");
}

}  // namespace
}  // namespace tfplugin::internal
