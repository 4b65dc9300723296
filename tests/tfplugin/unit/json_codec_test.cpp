#include "tfplugin/internal/json_codec.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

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

// A value written out with the form of each number (an integer or a
// double), which Value's == does not tell apart but the state's encoding
// does.
std::string Shape(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null: return "null";
    case Value::Kind::Unknown: return "unknown";
    case Value::Kind::String: return '"' + v.AsString() + '"';
    case Value::Kind::Bool: return v.AsBool() ? "true" : "false";
    case Value::Kind::Number: {
      if (v.HoldsInteger()) return "i" + std::to_string(v.AsInt());
      char text[40];
      std::snprintf(text, sizeof text, "d%.17g", v.AsDouble());
      return text;
    }
    case Value::Kind::List: {
      std::string out = "[";
      for (const auto& item : v.AsList()) out += Shape(item) + ",";
      return out + "]";
    }
    case Value::Kind::Map:
    case Value::Kind::Object: {
      std::string out = v.kind() == Value::Kind::Map ? "map{" : "{";
      for (const auto& [k, item] : v.AsMap()) out += k + ":" + Shape(item) + ",";
      return out + "}";
    }
  }
  return "?";
}

std::string Shape(const std::expected<Value, std::string>& r) { return r ? Shape(*r) : "error: " + r.error(); }

// The SAX reader builds the values while the library parses; the document
// reader parses first and converts after. Whatever the text, DecodeJson
// must give what the document reader gives, the same values in the same
// number forms or the same error, and the SAX reader must take the texts
// the host writes alone (bySax) and leave the rest to the document reader.
TEST(JsonState, SaxReaderGivesWhatTheDocumentReaderGives) {
  auto block = fixtures::ThingBlock();
  const struct {
    const char* text;
    bool bySax;  // read by the SAX reader alone, value or malformed text
  } cases[] = {
      // What the host writes.
      {R"({"endpoints":[{"url":"https://e"}],"enabled":true,"id":"t-1","labels":{"a":"1","b":"2"},"name":"n",)"
       R"("note":null,"region":"r","rule":[{"port":443,"proto":"tcp","rule_id":"r1"}],"serial":"s","size":3,)"
       R"("tags":["a","b"],"timeouts":{"create":"2h","delete":null},"token":"t","zone":"z"})",
       true},
      {"null", true},
      {"{}", true},
      // Strings.
      {R"({"name":"q\"b\\s\/n\nt\tr\rb\bf\f"})", true},
      {R"({"name": "caf\u00e9 \ud83d\ude00"})", true},
      {"{\"name\": \"caf\xc3\xa9\"}", true},
      {R"({"name": ""})", true},
      // Numbers in every form the parser hands over.
      {R"({"size": -42})", true},
      {R"({"size": -0})", true},
      {R"({"size": 9223372036854775807})", true},
      {R"({"size": -9223372036854775808})", true},
      {R"({"size": 9223372036854775808})", true},
      {R"({"size": 18446744073709551615})", true},
      {R"({"size": 18446744073709551616})", true},
      {R"({"size": 99999999999999999999999})", true},
      {R"({"size": -99999999999999999999999})", true},
      {R"({"size": 2.5})", true},
      {R"({"size": 3e2})", true},
      {R"({"size": 0.1})", true},
      {R"({"size": 1E-400})", true},
      // Nulls, empty and nested collections.
      {R"({"enabled": false, "note": null, "timeouts": null, "rule": null, "tags": null, "labels": null})", true},
      {R"({"tags": [], "labels": {}, "rule": [], "timeouts": {}})", true},
      {R"({"tags": ["a", null, "c"], "labels": {"b": "2", "a": null}})", true},
      {R"({"rule": [null, {"port": 1}, {"port": 2, "proto": "udp", "retired": [1, {"x": null}]}]})", true},
      // Names out of order, given twice, or gone from the block.
      {R"({"size": 1, "name": "out of order", "enabled": true})", true},
      {R"({"name": "first", "name": "last"})", true},
      {R"({"timeouts": {"create": "1h"}, "timeouts": {"delete": "2h"}})", true},
      {R"({"labels": {"k": "first", "k": "last"}})", true},
      {R"({"retired": {"nested": [1, "x", {"a": []}], "more": {}}, "name": "kept", "gone": 5, "old": [[]]})", true},
      {R"({"timeouts": {"update": "3h", "create": "1h"}})", true},
      {" \t\r\n{ \"name\" :\n\"spaced\" , \"size\" : 7 }\n ", true},
      // Malformed text: the parser's finding on either path.
      {"", true},
      {"{", true},
      {"{}x", true},
      {R"({"name": "a",})", true},
      {R"({"size": 01})", true},
      {R"({"size": -})", true},
      {R"({"size": 1e400})", true},
      {"{\"name\": \"a\nb\"}", true},
      {"{\"name\": \"\xff\"}", true},
      {R"({"name": "\q"})", true},
      {R"({"name" "a"})", true},
      {R"({"enabled": tru})", true},
      {R"({"retired": [1,]})", true},
      // Values of another type: the document reader names the first
      // attribute in the block's order, not in the text's.
      {R"({"name": 5})", false},
      {R"({"name": {}})", false},
      {R"({"size": "three"})", false},
      {R"({"enabled": "true"})", false},
      {R"({"enabled": 1})", false},
      {R"({"tags": "a"})", false},
      {R"({"tags": [[]]})", false},
      {R"({"tags": [{}]})", false},
      {R"({"labels": []})", false},
      {R"({"labels": {"k": 1}})", false},
      {R"({"labels": {"b": 1, "a": 2}})", false},
      {R"({"rule": {}})", false},
      {R"({"rule": [1]})", false},
      {R"({"rule": [{"port": true}]})", false},
      {R"({"timeouts": []})", false},
      {R"({"timeouts": "1h"})", false},
      {R"({"size": 1, "name": 2, "enabled": "x"})", false},
      {R"({"name": 5, "name": "replaced"})", false},
      {R"({"name": "ok", "name": 5})", false},
      {R"({"name": 5, })", false},
      {"[]", false},
      {R"("text")", false},
      {"1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto document = DecodeJsonByDocument(*block, c.text);
    const auto sax = DecodeJsonBySax(*block, c.text);
    EXPECT_EQ(sax.has_value(), c.bySax);
    if (sax) {
      EXPECT_EQ(Shape(*sax), Shape(document));
    }
    EXPECT_EQ(Shape(DecodeJson(*block, c.text)), Shape(document));
  }
}

// The document reader is the reference above; these hold both to what the
// numbers must come out as.
TEST(JsonState, ReadsNumbersInTheFormTheTextHas) {
  auto block = fixtures::ThingBlock();
  const struct {
    const char* text;
    const char* shape;
  } cases[] = {
      {R"({"size": 9223372036854775807})", "i9223372036854775807"},
      {R"({"size": -9223372036854775808})", "i-9223372036854775808"},
      {R"({"size": 9223372036854775808})", "d9.2233720368547758e+18"},
      {R"({"size": 99999999999999999999999})", "d9.9999999999999992e+22"},
      {R"({"size": 2.5})", "d2.5"},
      {R"({"size": 3e2})", "d300"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    for (const auto& read : {DecodeJson(*block, c.text), DecodeJsonByDocument(*block, c.text)}) {
      ASSERT_TRUE(read) << read.error();
      EXPECT_EQ(Shape(read->Get("size")), c.shape);
    }
  }
}

}  // namespace
}  // namespace tfplugin::internal
