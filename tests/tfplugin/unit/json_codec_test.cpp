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

}  // namespace
}  // namespace tfplugin::internal
