#include "tfplugin/internal/planner.hpp"

#include <gtest/gtest.h>

#include "tfplugin/unit/fixtures.hpp"

namespace tfplugin::internal {
namespace {

using fixtures::Obj;
using fixtures::ThingConfig;

const EnvLookup kEnv = fixtures::FakeEnv({{"THING_TOKEN", "from-env"}});

Value ExistingThing() {
  return ThingConfig({
      {"id", Value("t-1")},
      {"name", Value("n")},
      {"size", Value(1)},
      {"region", Value("eu")},
      {"token", Value("from-env")},
      {"serial", Value("S-1")},
      {"rule", Value::List({Obj({{"port", Value(80)}, {"proto", Value("tcp")}, {"rule_id", Value("r1")}})})},
      {"endpoints", Value::List({Obj({{"url", Value("https://x")}})})},
  });
}

Value ConfigOf(const Value& existing, ValueMap changes) {
  // A configuration is the existing object minus what only the provider sets.
  ValueMap m = existing.AsMap();
  for (const char* computed : {"id", "serial", "endpoints", "token", "size"}) m[computed] = Value();
  m["rule"] = Value::List({Obj({{"port", Value(80)}, {"proto", Value()}, {"rule_id", Value()}})});
  for (auto& [k, v] : changes) m[k] = std::move(v);
  return Value::Object(std::move(m));
}

TEST(PlanCreate, AppliesDefaultsMakesComputedUnknownAndLeavesTheRestNull) {
  auto block = fixtures::ThingBlock();
  Value config =
      ThingConfig({{"name", Value("n")}, {"region", Value("eu")}, {"rule", Value::List({Obj({{"port", Value(80)}})})}});
  auto plan = PlanChange(*block, Value::Null(), config, kEnv);
  const Value& p = plan.planned;
  struct Expect {
    const char* attribute;
    Value planned;
  } expected[] = {
      {"name", Value("n")},           // as configured
      {"size", Value(1)},             // fixed default
      {"token", Value("from-env")},   // default from the environment
      {"zone", Value()},              // its variable is unset
      {"note", Value()},              // unset, not computed: stays null
      {"enabled", Value()},
      {"id", Value::Unknown()},
      {"serial", Value::Unknown()},
      {"endpoints", Value::Unknown()},
      {"timeouts", Value()},
      {"rule", Value::List({Obj({{"port", Value(80)}, {"proto", Value("tcp")}, {"rule_id", Value::Unknown()}})})},
  };
  for (const auto& e : expected) EXPECT_EQ(p.Get(e.attribute), e.planned) << e.attribute;
  EXPECT_TRUE(plan.requiresReplace.empty());
}

TEST(PlanUpdate, KeepsComputedValuesAndReplacesOnlyForForceNewChanges) {
  auto block = fixtures::ThingBlock();
  const Value existing = ExistingThing();
  struct Case {
    const char* what;
    ValueMap changes;
    std::vector<Path> replace;
  } cases[] = {
      {"no change", {}, {}},
      {"in-place change", {{"name", Value("m")}, {"note", Value("hi")}}, {}},
      {"force-new attribute", {{"region", Value("us")}}, {{"region"}}},
      {"force-new attribute not yet known", {{"region", Value::Unknown()}}, {{"region"}}},
      {"force-new attribute in a block",
       {{"rule", Value::List({Obj({{"port", Value(81)}, {"proto", Value()}, {"rule_id", Value()}})})}},
       {{"rule", "0", "port"}}},
      {"block added with a force-new attribute",
       {{"rule", Value::List({Obj({{"port", Value(80)}, {"proto", Value()}, {"rule_id", Value()}}),
                              Obj({{"port", Value(82)}, {"proto", Value()}, {"rule_id", Value()}})})}},
       {{"rule", "1", "port"}}},
  };
  for (const auto& c : cases) {
    auto plan = PlanChange(*block, existing, ConfigOf(existing, c.changes), kEnv);
    EXPECT_EQ(plan.requiresReplace, c.replace) << c.what;
    const bool replacing = !c.replace.empty();
    EXPECT_EQ(plan.planned.Get("serial"), replacing ? Value::Unknown() : Value("S-1")) << c.what;
    EXPECT_EQ(plan.planned.Get("id"), replacing ? Value::Unknown() : Value("t-1")) << c.what;
    EXPECT_EQ(plan.planned.Get("rule").AsList()[0].Get("rule_id"), replacing ? Value::Unknown() : Value("r1"))
        << c.what;
  }
  EXPECT_EQ(PlanChange(*block, existing, ConfigOf(existing, {}), kEnv).planned, existing);
}

// The host rejects a plan that gives a value to a non-computed attribute
// the configuration leaves null, even when the prior state held its zero.
TEST(PlanUpdate, AnUnsetNonComputedAttributeIsPlannedNullWhateverThePriorHeld) {
  auto block = fixtures::ThingBlock();
  ValueMap prior = ExistingThing().AsMap();
  prior["note"] = Value("");
  prior["tags"] = Value::List({});
  auto plan = PlanChange(*block, Value::Object(prior), ConfigOf(ExistingThing(), {}), kEnv);
  EXPECT_TRUE(plan.planned.Get("note").IsNull());
  EXPECT_TRUE(plan.planned.Get("tags").IsNull());
}

TEST(PlanDestroy, AnAbsentConfigurationPlansNull) {
  auto plan = PlanChange(*fixtures::ThingBlock(), ExistingThing(), Value::Null(), kEnv);
  EXPECT_TRUE(plan.planned.IsNull());
}

TEST(PlanDefaults, ProviderConfigurationGetsItsDefaults) {
  auto block = BuildBlock({{"url", String().Optional().Default(Value("https://x"))},
                           {"token", String().Required().DefaultFromEnv("TOK")},
                           {"org", String().Required()}},
                          BlockRole::Provider);
  auto planned = ApplyDefaults(*block, Obj({{"org", Value("o")}}), fixtures::FakeEnv({{"TOK", "t"}})).planned;
  EXPECT_EQ(planned, Obj({{"url", Value("https://x")}, {"token", Value("t")}, {"org", Value("o")}}));
}

TEST(PlanDefaults, EnvironmentValuesTakeTheAttributesType) {
  auto block = BuildBlock({{"n", Int().Optional().DefaultFromEnv("N")}, {"b", Bool().Optional().DefaultFromEnv("B")}},
                          BlockRole::Provider);
  auto planned = ApplyDefaults(*block, Obj({}), fixtures::FakeEnv({{"N", "42"}, {"B", "TRUE"}})).planned;
  EXPECT_EQ(planned, Obj({{"n", Value(42)}, {"b", Value(true)}}));
}

}  // namespace
}  // namespace tfplugin::internal
