/*
 * Checks the rules a provider's schema must meet before it is served, and the Result type that
 * carries the faults. ValidateSchemaMap takes a set of attributes and a label for their owner, and
 * the label and attribute names lead each message. ValidateProvider applies the same checks across
 * the provider's resources, also looks at their handlers, and gathers the faults instead of ending
 * at the first. The table tests match whole messages, so rewording one in the validator means
 * changing it here too.
 */
#include "tfplugin/schema_validation.hpp"

#include <gtest/gtest.h>

#include "tfplugin/unit/fixtures.hpp"

namespace tfplugin {
namespace {

// Sets the three flags directly, so a test can ask for any combination, including contradictory
// ones and none at all.
Schema Mode(bool required, bool optional, bool computed) {
  Schema s = String();
  s.required = required;
  s.optional = optional;
  s.computed = computed;
  return s;
}

// Each faulty case breaks one rule and gives only the end of the message. The loop puts the owner
// and attribute in front, so "no mode" expects "resource thing: attribute attr: must be required,
// optional or computed".
TEST(SchemaValidation, RefusesDeclarationsTheHostWouldMisread) {
  struct Case {
    const char* what;
    Schema schema;
    std::string fault;  // empty: valid
  } cases[] = {
      {"required", String().Required(), ""},
      {"optional and computed", String().Optional().Computed(), ""},
      {"required with an environment default", String().Required().DefaultFromEnv("X"), ""},
      {"optional with a default", Int().Optional().Default(Value(3)), ""},
      {"both required and optional", Mode(true, true, false), "cannot be both required and optional"},
      {"required and computed", Mode(true, false, true), "cannot be both required and computed"},
      {"no mode", Mode(false, false, false), "must be required, optional or computed"},
      {"required with a default", String().Required().Default(Value("x")),
       "a required attribute cannot have a default"},
      {"computed with a default", String().Computed().Default(Value("x")),
       "a computed attribute cannot have a default"},
      {"computed-only forcing replacement", String().Computed().ForceNew(),
       "a computed-only attribute cannot force replacement"},
      {"computed-only with a validator", String().Computed().Validate(validation::StringIsNotEmpty()),
       "a computed-only attribute has nothing to validate"},
      {"default of another type", Bool().Optional().Default(Value("yes")),
       "the default does not have the attribute's type"},
  };
  for (const auto& c : cases) {
    Result r = ValidateSchemaMap({{"attr", c.schema}}, "resource thing");
    if (c.fault.empty()) {
      EXPECT_TRUE(r) << c.what << ": " << r.Message();
    } else {
      // Ends the whole test if a faulty schema is accepted, so the cases after it are not run.
      ASSERT_FALSE(r) << c.what;
      EXPECT_EQ(r.Message(), "resource thing: attribute attr: " + c.fault) << c.what;
    }
  }
}

// The name given must be another attribute of the same map. Here "suffix" is one, "sufix" matches
// nothing, and "node" is the attribute itself, which could never trigger its own recomputation.
TEST(SchemaValidation, ARecomputedAttributeIsComputedAndNamesASibling) {
  struct Case {
    const char* what;
    Schema node;
    std::string fault;  // empty: accepted
  } cases[] = {
      {"computed, named sibling", MapOf(Schema::Type::String).Computed().RecomputedWhenChanged({"suffix"}), ""},
      {"optional and computed", String().Optional().Computed().RecomputedWhenChanged({"suffix"}), ""},
      {"not computed", String().Optional().RecomputedWhenChanged({"suffix"}),
       "only a computed attribute can be recomputed when another changes"},
      {"misspelt sibling", String().Computed().RecomputedWhenChanged({"sufix"}),
       "recomputed when \"sufix\" changes, which is no other attribute here"},
      {"itself", String().Computed().RecomputedWhenChanged({"node"}),
       "recomputed when \"node\" changes, which is no other attribute here"},
  };
  for (const auto& c : cases) {
    // The sibling is always present and valid, so a fault can only come from node.
    Result r = ValidateSchemaMap({{"node", c.node}, {"suffix", String().Optional()}}, "resource thing");
    if (c.fault.empty()) {
      EXPECT_TRUE(r) << c.what << ": " << r.Message();
    } else {
      ASSERT_FALSE(r) << c.what;
      EXPECT_EQ(r.Message(), "resource thing: attribute node: " + c.fault) << c.what;
    }
  }
}

TEST(SchemaValidation, ChecksNamesNestedBlocksAndEveryResource) {
  Result badName = ValidateSchemaMap({{"Bad-Name", String().Optional()}}, "provider");
  ASSERT_FALSE(badName);
  EXPECT_EQ(badName.Message(), "provider: attribute Bad-Name: names are lower-case letters, digits and underscores");

  // Each level of nesting adds its own attribute name to the message, which leads the reader from
  // the resource through rule to port.
  Result nested =
      ValidateSchemaMap({{"rule", ListOfBlocks({{"port", Mode(false, false, false)}}).Optional()}}, "resource r");
  ASSERT_FALSE(nested);
  EXPECT_EQ(nested.Message(), "resource r: attribute rule: attribute port: must be required, optional or computed");

  Provider p;
  p.schema = {{"token", String().Required()}};
  Resource ok;
  ok.schema = fixtures::ThingSchema();
  ok.read = [](Context&, ResourceData&, const std::any&) { return Ok(); };
  // Starts as a copy of the valid resource, so the faults added below are the only differences.
  Resource twoFaults = ok;
  // All three flags together break two rules, required with optional and required with computed.
  // Optional with computed is allowed and adds no third fault.
  twoFaults.schema["broken"] = Mode(true, true, true);
  twoFaults.read = nullptr;
  p.resources = {{"fine", ok}, {"broken", twoFaults}};
  Result r = ValidateProvider(p);
  ASSERT_FALSE(r);
  std::vector<std::string> summaries;
  for (const auto& d : r.diagnostics()) summaries.push_back(d.summary);
  // The order is part of the check: the schema's faults come before the missing handler. The valid
  // resource "fine" adds nothing.
  EXPECT_EQ(summaries, (std::vector<std::string>{
                           "resource broken: attribute broken: cannot be both required and optional",
                           "resource broken: attribute broken: cannot be both required and computed",
                           "resource broken: has no read handler",
                       }));
  // With the faulty resource gone the same provider passes, which also shows that a resource with
  // only a read handler, and a provider without a configure callback, are accepted.
  p.resources.erase("broken");
  EXPECT_TRUE(ValidateProvider(p)) << ValidateProvider(p).Message();
}

// A Result is false only once it holds an error; warnings are carried along without changing the
// outcome. Append keeps the order, so the warning is at index 0 and the two errors follow at 1 and
// 2.
TEST(ResultTest, IsTrueOnSuccessAndKeepsEveryDiagnostic) {
  EXPECT_TRUE(Ok());
  EXPECT_TRUE(Warning("heads up")) << "a warning alone is no failure";
  Result r = Warning("heads up");
  r.Append(Fail("first", "why"));
  r.Append(FailAt({"rule", "0", "port"}, "second"));
  EXPECT_FALSE(r);
  ASSERT_EQ(r.diagnostics().size(), 3u);
  // Summary and detail are joined with a colon, and the warning ahead of the error is passed over.
  EXPECT_EQ(r.Message(), "first: why") << "the first error, not the warning";
  EXPECT_EQ(r.diagnostics()[2].attributePath, (std::vector<std::string>{"rule", "0", "port"}));
  EXPECT_FALSE(Result(Error{"configure failed"}));
  EXPECT_EQ(Result(Error{"configure failed"}).Message(), "configure failed");
}

}  // namespace
}  // namespace tfplugin
