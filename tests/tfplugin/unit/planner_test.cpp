/*
 * Checks what PlanChange makes of a prior object and a configuration: the planned object and the
 * paths that force a replacement. A null prior is a create, a null configuration a destroy, and
 * two objects an update. Most update tests start from one existing object and derive the
 * configuration that would leave it as it is, so that each case differs from a plan without
 * changes only by what it lists. A smaller block covers attributes the service may choose and
 * values recomputed when another attribute changes, and the last tests call ApplyDefaults alone.
 * Variables come from a fake lookup.
 */
#include "tfplugin/internal/planner.hpp"

#include <gtest/gtest.h>

#include "tfplugin/unit/fixtures.hpp"

namespace tfplugin::internal {
namespace {

using fixtures::Obj;
using fixtures::ThingConfig;

// THING_TOKEN is the one variable set, so a default that reads another one finds nothing and the
// attribute stays null, as zone does below.
const EnvLookup kEnv = fixtures::FakeEnv({{"THING_TOKEN", "from-env"}});

// The size, the token and the rule's proto equal what the defaults give (1, "from-env", "tcp"). A
// configuration that leaves them null therefore plans the same values again; with others here, the
// cases without changes would show changes.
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

// The changes come by value, so a caller's table keeps its own copy and can still be read after
// the call, although the values are moved out below.
Value ConfigOf(const Value& existing, ValueMap changes) {
  // A configuration is the existing object minus what only the provider sets.
  ValueMap m = existing.AsMap();
  // Token and size are blanked for another reason than id, serial and endpoints: they have
  // defaults, and the planner has to fill them in again for the plan to match the existing object.
  for (const char* computed : {"id", "serial", "endpoints", "token", "size"}) m[computed] = Value();
  // The rule is rebuilt whole because its item mixes both kinds: port is configured, proto has a
  // default and rule_id is computed.
  m["rule"] = Value::List({Obj({{"port", Value(80)}, {"proto", Value()}, {"rule_id", Value()}})});
  // Applied last, so that a change wins over the blanks above. It replaces the whole attribute, so
  // a case that changes one rule must give the entire list.
  for (auto& [k, v] : changes) m[k] = std::move(v);
  return Value::Object(std::move(m));
}

TEST(PlanCreate, AppliesDefaultsMakesComputedUnknownAndLeavesTheRestNull) {
  auto block = fixtures::ThingBlock();
  // The rule's item gives only its port, so the planner has to go into the block to add proto's
  // default and to mark rule_id unknown.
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
  // Region forces replacement when it changes, but a create has no prior object to replace.
  EXPECT_TRUE(plan.requiresReplace.empty());
}

TEST(PlanUpdate, KeepsComputedValuesAndReplacesOnlyForForceNewChanges) {
  auto block = fixtures::ThingBlock();
  const Value existing = ExistingThing();
  // List positions appear in a path as text, counted from zero. Adding a second rule with port 82
  // gives rule, 1, port: the new item has no counterpart in the prior list, so its port counts as
  // changed.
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
    // A replacement makes a new object, so the prior's computed values no longer hold. This
    // reaches into blocks that did not change: with only region changed, the first rule's rule_id
    // becomes unknown too. An in-place change keeps them all.
    const bool replacing = !c.replace.empty();
    EXPECT_EQ(plan.planned.Get("serial"), replacing ? Value::Unknown() : Value("S-1")) << c.what;
    EXPECT_EQ(plan.planned.Get("id"), replacing ? Value::Unknown() : Value("t-1")) << c.what;
    EXPECT_EQ(plan.planned.Get("rule").AsList()[0].Get("rule_id"), replacing ? Value::Unknown() : Value("r1"))
        << c.what;
  }
  // The loop looks at a few attributes only; this compares the entire object for a plan without
  // changes.
  EXPECT_EQ(PlanChange(*block, existing, ConfigOf(existing, {}), kEnv).planned, existing);
}

// A plan that keeps every prior value is the prior object itself; one that
// changes an attribute holds every other attribute as it was; a prior
// object of another shape than the block's is never taken for the plan.
TEST(PlanUpdate, KeepsThePriorObjectOnlyWhenNothingChangesAndItHasTheBlocksShape) {
  auto block = fixtures::ThingBlock();
  const Value existing = ExistingThing();
  // Each of these differs from the existing object by one key. Note is null in the existing
  // object, so no value changes when it is erased and only the shape can give the difference away.
  ValueMap lacking = existing.AsMap();
  lacking.erase("note");
  ValueMap extra = existing.AsMap();
  extra["zzz_gone"] = Value("x");
  struct Case {
    const char* what;
    Value prior;
    ValueMap changes;
    bool samePrior;
  } cases[] = {
      {"no change", existing, {}, true},
      {"the first attribute by name changed", existing, {{"enabled", Value(true)}}, false},
      {"an attribute in the middle changed", existing, {{"name", Value("m")}}, false},
      {"the last attribute by name changed", existing, {{"zone", Value("z")}}, false},
      {"prior lacks an attribute", Value::Object(lacking), {}, false},
      {"prior has an attribute the block lacks", Value::Object(extra), {}, false},
  };
  std::vector<std::string> names;
  for (const auto& attr : block->attributes) names.push_back(attr.name);
  // The cases named first and last rely on these two names being at the ends of the block; if the
  // fixture's attributes change, this stops the test before those cases lose their meaning.
  ASSERT_EQ(names.front(), "enabled");
  ASSERT_EQ(names.back(), "zone");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto plan = PlanChange(*block, c.prior, ConfigOf(existing, c.changes), kEnv);
    // Equal addresses mean that the plan holds the prior's own map. A comparison of values could
    // not tell that from an equal copy.
    EXPECT_EQ(&plan.planned.AsMap() == &c.prior.AsMap(), c.samePrior);
    std::vector<std::string> planned;
    for (const auto& [name, value] : plan.planned.AsMap()) {
      planned.push_back(name);
      auto changed = c.changes.find(name);
      // The expected value comes from the intact existing object and not from the case's prior, so
      // the plan for the prior without note must still have note, as null.
      EXPECT_EQ(value, changed != c.changes.end() ? changed->second : existing.Get(name)) << name;
    }
    // The names must match the block's in number and order, so zzz_gone has to be dropped and note
    // put back.
    EXPECT_EQ(planned, names);
  }
}

// The host rejects a plan that gives a value to a non-computed attribute
// the configuration leaves null, even when the prior state held its zero.
TEST(PlanUpdate, AnUnsetNonComputedAttributeIsPlannedNullWhateverThePriorHeld) {
  auto block = fixtures::ThingBlock();
  ValueMap prior = ExistingThing().AsMap();
  prior["note"] = Value("");
  prior["tags"] = Value::List({});
  // The configuration is built from the untouched object, where note and tags are null. Only the
  // prior holds the empty string and the empty list.
  auto plan = PlanChange(*block, Value::Object(prior), ConfigOf(ExistingThing(), {}), kEnv);
  EXPECT_TRUE(plan.planned.Get("note").IsNull());
  EXPECT_TRUE(plan.planned.Get("tags").IsNull());
}

// An attribute the service chooses when the configuration leaves it out,
// and computed values that a change of another attribute makes anew.
std::shared_ptr<const Block> ChosenBlock() {
  // The second name state depends on is no attribute of the block; it must neither fail nor count
  // as a change, since state stays "ON" while the suffix is the same. Serial is computed with no
  // dependency and serves as the contrast.
  return BuildBlock({{"name", String().Required()},
                     {"suffix", String().Optional()},
                     {"cidr", String().Optional().Computed().ForceNew()},
                     {"node", MapOf(Schema::Type::String).Computed().RecomputedWhenChanged({"suffix"})},
                     {"state", String().Computed().RecomputedWhenChanged({"suffix", "no_such_attribute"})},
                     {"serial", String().Computed()}},
                    BlockRole::Resource);
}

const Value kChosenNode = Value::Map({{"id", Value("a")}});

// An object of ChosenBlock that exists, with the given suffix.
Value ChosenPrior(Value suffix) {
  // The block's declaration above has no id; the Resource role brings it.
  return Obj({{"id", Value("t-1")},
              {"name", Value("n")},
              {"suffix", std::move(suffix)},
              {"cidr", Value("10.2.0.0/16")},
              {"node", kChosenNode},
              {"state", Value("ON")},
              {"serial", Value("S-1")}});
}

// Being both optional and computed, an unset cidr means that the service's choice stands: unknown
// on create, the prior value on update. An optional attribute that is not computed would be
// planned null. Once set, it is compared with the prior value like any other.
TEST(PlanOptionalComputed, UnsetKeepsThePriorValueSetIsComparedAndForcesReplacement) {
  auto block = ChosenBlock();
  const Value prior = ChosenPrior(Value());
  struct Case {
    const char* what;
    Value prior;
    Value cidr;  // configured
    Value planned;
    bool replace;
  } cases[] = {
      {"create, unset", Value::Null(), Value(), Value::Unknown(), false},
      {"create, set", Value::Null(), Value("10.9.0.0/16"), Value("10.9.0.0/16"), false},
      {"unset keeps the prior value", prior, Value(), Value("10.2.0.0/16"), false},
      {"set to the prior value", prior, Value("10.2.0.0/16"), Value("10.2.0.0/16"), false},
      {"set to another value", prior, Value("10.9.0.0/16"), Value("10.9.0.0/16"), true},
      {"set to a value not yet known", prior, Value::Unknown(), Value::Unknown(), true},
  };
  for (const auto& c : cases) {
    auto plan = PlanChange(*block, c.prior, Obj({{"name", Value("n")}, {"cidr", c.cidr}}), kEnv);
    EXPECT_EQ(plan.planned.Get("cidr"), c.planned) << c.what;
    EXPECT_EQ(!plan.requiresReplace.empty(), c.replace) << c.what;
    // Serial is unknown whenever a new object is to be made, by a create or by a replacement, and
    // is otherwise carried over.
    EXPECT_EQ(plan.planned.Get("serial"),
              c.replace ? Value::Unknown() : (c.prior.IsNull() ? Value::Unknown() : Value("S-1")))
        << c.what;
  }
}

TEST(PlanRecomputed, AChangeOfTheNamedAttributeMakesTheComputedValuesUnknown) {
  auto block = ChosenBlock();
  struct Case {
    const char* what;
    Value priorSuffix;
    Value suffix;  // configured
    ValueMap more;
    bool recomputed;
  } cases[] = {
      {"unchanged", Value("dr1"), Value("dr1"), {}, false},
      {"another attribute changed", Value("dr1"), Value("dr1"), {{"name", Value("m")}}, false},
      {"changed", Value("dr1"), Value("dr2"), {}, true},
      {"removed", Value("dr1"), Value(), {}, true},
      {"not yet known", Value("dr1"), Value::Unknown(), {}, true},
      // A handler's HasChange sees no change here, so nothing is made anew.
      {"null to empty", Value(), Value(""), {}, false},
  };
  // Removing a suffix counts as a change ("dr1" to null), while null to the empty string does not,
  // though the two values differ.
  for (const auto& c : cases) {
    ValueMap config{{"name", Value("n")}, {"suffix", c.suffix}};
    for (const auto& [k, v] : c.more) config[k] = v;
    auto plan = PlanChange(*block, ChosenPrior(c.priorSuffix), Obj(config), kEnv);
    EXPECT_EQ(plan.planned.Get("node"), c.recomputed ? Value::Unknown() : kChosenNode) << c.what;
    EXPECT_EQ(plan.planned.Get("state"), c.recomputed ? Value::Unknown() : Value("ON")) << c.what;
    // Not declared to change with the suffix.
    EXPECT_EQ(plan.planned.Get("serial"), Value("S-1")) << c.what;
    EXPECT_EQ(plan.planned.Get("id"), Value("t-1")) << c.what;
    // Values made anew do not amount to a replacement: the object and its id stay, unlike after a
    // force-new change.
    EXPECT_TRUE(plan.requiresReplace.empty()) << c.what;
  }
}

TEST(PlanDestroy, AnAbsentConfigurationPlansNull) {
  auto plan = PlanChange(*fixtures::ThingBlock(), ExistingThing(), Value::Null(), kEnv);
  // Nothing of the prior survives, computed values included: the plan is a null object, not an
  // object full of nulls.
  EXPECT_TRUE(plan.planned.IsNull());
}

TEST(PlanDefaults, ProviderConfigurationGetsItsDefaults) {
  auto block = BuildBlock({{"url", String().Optional().Default(Value("https://x"))},
                           {"token", String().Required().DefaultFromEnv("TOK")},
                           {"org", String().Required()}},
                          BlockRole::Provider);
  // Token is declared required but missing from the configuration, and its variable fills it.
  // Comparing the whole object also shows that org is passed through and that no id is added for a
  // provider.
  auto planned = ApplyDefaults(*block, Obj({{"org", Value("o")}}), fixtures::FakeEnv({{"TOK", "t"}})).planned;
  EXPECT_EQ(planned, Obj({{"url", Value("https://x")}, {"token", Value("t")}, {"org", Value("o")}}));
}

TEST(PlanDefaults, EnvironmentValuesTakeTheAttributesType) {
  auto block = BuildBlock({{"n", Int().Optional().DefaultFromEnv("N")}, {"b", Bool().Optional().DefaultFromEnv("B")}},
                          BlockRole::Provider);
  auto planned = ApplyDefaults(*block, Obj({}), fixtures::FakeEnv({{"N", "42"}, {"B", "TRUE"}})).planned;
  // The lookup gives text, so "42" has to become a number and "TRUE", in capitals, a boolean;
  // values left as strings would not be equal to these.
  EXPECT_EQ(planned, Obj({{"n", Value(42)}, {"b", Value(true)}}));
}

}  // namespace
}  // namespace tfplugin::internal
