/*
 * Exercises StateData, which holds a prior and a current value for one schema block and answers
 * reads, writes, comparisons and timeout lookups by string key. Each test builds its objects
 * through one helper, so the schema and declared timeouts stay fixed while the two values vary. A
 * null prior plays the part of a resource that does not exist yet. The tables pin down one
 * distinction above all: plain reads turn null and unknown into a zero value, while the ok-style
 * read and the stored value keep them apart.
 */
#include "tfplugin/internal/state_data.hpp"

#include <gtest/gtest.h>

#include "tfplugin/unit/fixtures.hpp"

namespace tfplugin::internal {
namespace {

using fixtures::Obj;
using fixtures::ThingConfig;
using namespace std::chrono_literals;

// Prior comes first, current second; both have the same type, so swapping them compiles and
// silently reverses every comparison.
StateData Data(Value prior, Value current) {
  return StateData(fixtures::ThingBlock(), fixtures::ThingTimeouts(), std::move(prior), std::move(current));
}

TEST(StateDataGet, ReadsNullAndUnknownAsTheTypesZeroValue) {
  StateData d = Data(Value::Null(),
                     ThingConfig({{"serial", Value::Unknown()}, {"rule", Value::List({Obj({{"port", Value(80)}})})}}));
  // A bare Value() is expected where the key leads nowhere: rule holds one element, so
  // rule.0.proto reads as "" but rule.1.port has nothing to take a type from.
  struct Case {
    const char* key;
    Value expected;
  } cases[] = {
      {"note", Value("")},
      {"size", Value(0)},
      {"enabled", Value(false)},
      {"tags", Value::List({})},
      {"labels", Value::Map({})},
      {"serial", Value("")},
      {"id", Value("")},
      {"rule", Value::List({Obj({{"port", Value(80)}, {"proto", Value("")}, {"rule_id", Value("")}})})},
      {"rule.0.port", Value(80)},
      {"rule.0.proto", Value("")},
      {"rule.1.port", Value()},  // no such element
      {"no_such_attribute", Value()},
  };
  for (const auto& c : cases) EXPECT_EQ(d.Get(c.key), c.expected) << c.key;
  EXPECT_EQ(d.Id(), "");
}

TEST(StateDataGetOk, TellsUnsetFromZero) {
  StateData d = Data(Value::Null(), ThingConfig({{"note", Value("")},
                                                 {"size", Value(0)},
                                                 {"enabled", Value(false)},
                                                 {"serial", Value::Unknown()},
                                                 {"rule", Value::List({Obj({{"port", Value(80)}})})}}));
  // The optional separates "set to zero" from "unset": note given as "" must come back as
  // Value(""), while zone, left out of the config, must come back as nullopt.
  struct Case {
    const char* key;
    std::optional<Value> expected;  // nullopt: unset
  } cases[] = {
      {"note", Value("")},       // set to the zero value
      {"size", Value(0)},
      {"enabled", Value(false)},
      {"zone", std::nullopt},    // null
      {"serial", std::nullopt},  // unknown until apply
      {"rule.0.port", Value(80)},
      {"rule.0.proto", std::nullopt},
      {"rule.3.port", std::nullopt},  // no such element
      {"no_such_attribute", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(d.GetOk(c.key), c.expected) << c.key;
}

TEST(StateDataSet, ConvertsToTheAttributesTypeAndRefusesWhatDoesNotFit) {
  StateData d = Data(Value::Null(), ThingConfig({}));
  // Rows share one StateData and run in order, so later rows overwrite earlier ones: note becomes
  // "x", then "12". The reads after the loop depend on what the last accepted row for each key
  // left behind.
  struct Case {
    const char* key;
    Value value;
    std::optional<Value> stored;  // nullopt: refused
    const char* error = "";
  } cases[] = {
      {"note", Value("x"), Value("x")},
      {"size", Value("7"), Value(7)},
      {"note", Value(12), Value("12")},
      {"enabled", Value("true"), Value(true)},
      {"tags", Value(std::vector<std::string>{"a"}), Value(std::vector<std::string>{"a"})},
      {"labels", Obj({{"k", Value("v")}}), Value::Map({{"k", Value("v")}})},
      {"rule", Value::List({Obj({{"port", Value(1)}})}),
       Value::List({Obj({{"port", Value(1)}, {"proto", Value()}, {"rule_id", Value()}})})},
      {"missing", Value("x"), std::nullopt, "cannot set \"missing\": no such attribute"},
      {"timeouts", Obj({}), std::nullopt, "cannot set \"timeouts\": no such attribute"},
      {"size", Value("seven"), std::nullopt, "cannot set \"size\": expected an integer"},
      {"tags", Value("a"), std::nullopt, "cannot set \"tags\": expected a list"},
      {"rule", Value::List({Obj({{"colour", Value("red")}})}), std::nullopt,
       "cannot set \"rule\": element 0: unknown attribute \"colour\""},
  };
  for (const auto& c : cases) {
    Result s = d.Set(c.key, c.value);
    if (c.stored) {
      EXPECT_TRUE(s) << c.key << ": " << s.Message();
      // Compares the stored value rather than a zero-filled read, so the fields missing from the
      // rule element must be there as nulls, not as "".
      EXPECT_EQ(d.Current().Get(c.key), *c.stored) << c.key;
    } else {
      // ASSERT leaves the whole test at once, so an accepted bad value also skips the remaining
      // rows and the reads below.
      ASSERT_FALSE(s) << c.key;
      EXPECT_EQ(s.Message(), c.error);
    }
  }
  // Reads see what was written, plain keys and dotted ones alike.
  EXPECT_EQ(d.Get("size"), Value(7));
  EXPECT_EQ(d.GetOk("note"), Value("12"));
  EXPECT_EQ(d.Get("rule.0.port"), Value(1));
  d.SetId("t-9");
  EXPECT_EQ(d.Id(), "t-9");
  EXPECT_EQ(d.Get("id"), Value("t-9"));
  EXPECT_EQ(d.Current().Get("id"), Value("t-9"));
}

TEST(StateDataChanges, CompareTheZeroFilledOldAndNewValues) {
  // Between the two values, name changes, size stays at 3, and note goes from "" to left out.
  Value prior = ThingConfig({{"id", Value("t")}, {"name", Value("a")}, {"size", Value(3)}, {"note", Value("")}});
  StateData d = Data(
      prior, ThingConfig({{"id", Value("t")}, {"name", Value("b")}, {"size", Value(3)}, {"serial", Value::Unknown()}}));
  EXPECT_TRUE(d.HasChange("name"));
  EXPECT_FALSE(d.HasChange("size"));
  EXPECT_FALSE(d.HasChange("note"));    // "" and null read the same
  EXPECT_TRUE(d.HasChange("serial"));   // not known yet
  EXPECT_EQ(d.GetChange("name"), std::make_pair(Value("a"), Value("b")));

  // With no prior, the old side reads as the integer zero, so size goes from 0 to 5 and counts as
  // a change.
  StateData created = Data(Value::Null(), ThingConfig({{"size", Value(5)}}));
  EXPECT_EQ(created.GetChange("size"), std::make_pair(Value(0), Value(5)));
  EXPECT_TRUE(created.HasChange("size"));
}

TEST(StateDataTimeout, TakesTheConfiguredValueThenTheDeclaredDefault) {
  // Lookup falls through three steps: "1h30m" configured gives 90 minutes; a null delete gives its
  // declared 10 minutes even though create is configured; Update, neither configured nor declared,
  // gives 20 minutes.
  struct Case {
    const char* what;
    Value timeouts;
    TimeoutKind kind;
    std::chrono::milliseconds expected;
  } cases[] = {
      {"declared default", Value(), TimeoutKind::Create, 45min},
      {"configured", Obj({{"create", Value("1h30m")}, {"delete", Value()}}), TimeoutKind::Create, 90min},
      {"other configured, own default", Obj({{"create", Value("1h")}, {"delete", Value()}}), TimeoutKind::Delete,
       10min},
      {"undeclared kind", Value(), TimeoutKind::Update, 20min},
  };
  for (const auto& c : cases) {
    StateData d = Data(Value::Null(), ThingConfig({{"timeouts", c.timeouts}}));
    EXPECT_EQ(d.Timeout(c.kind), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace tfplugin::internal
