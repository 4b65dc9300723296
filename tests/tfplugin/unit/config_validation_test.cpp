/*
 * Checks the errors ValidateConfig reports for a block, a configuration and an environment, both
 * their wording and the attribute path they point to. The table tests run each configuration
 * through ValidateConfig, reduce the diagnostics with Summaries to pairs of summary and path, and
 * compare the whole list, so a surplus, missing or reordered error fails too. The environment is a
 * fake one passed in by each test, so variables of the machine running them have no effect. The
 * last two tests look at single diagnostics directly, for values that come from the environment.
 */
#include "tfplugin/internal/config_validation.hpp"

#include <gtest/gtest.h>

#include "tfplugin/unit/fixtures.hpp"

namespace tfplugin::internal {
namespace {

using fixtures::Obj;
using fixtures::ThingConfig;

// The part of a diagnostic the tables compare. Detail is left out and severity is checked in
// Summaries.
struct Expected {
  std::string summary;
  Path path;
};

// Every diagnostic must be an error; another severity fails the test here but does not cut the
// list short.
std::vector<Expected> Summaries(const Diagnostics& diags) {
  std::vector<Expected> out;
  for (const auto& d : diags) {
    EXPECT_EQ(d.severity, Diagnostic::Severity::Error);
    out.push_back({d.summary, d.attributePath});
  }
  return out;
}

// Comparing two vectors of Expected needs this operator, and it is found only because it sits in
// the same namespace as the type.
bool operator==(const Expected& a, const Expected& b) { return a.summary == b.summary && a.path == b.path; }

// GoogleTest calls this when a comparison fails. Only the summary is printed, so two entries that
// look alike in the output differ in their path.
void PrintTo(const Expected& e, std::ostream* os) { *os << "{" << e.summary << "}"; }

TEST(ValidateConfig, ReportsEachValidatorsMessageAtItsAttribute) {
  auto block = fixtures::ThingBlock();
  // The schema requires a token and takes it from this variable. Without it every case, the valid
  // one included, would report a missing argument as well.
  const auto env = fixtures::FakeEnv({{"THING_TOKEN", "t"}});
  struct Case {
    const char* what;
    ValueMap config;
    std::vector<Expected> expected;
  } cases[] = {
      {"valid", {{"name", Value("n")}, {"size", Value(2)}}, {}},
      {"empty name", {{"name", Value("")}}, {{"name must not be empty", {"name"}}}},
      {"size below its minimum",
       {{"name", Value("n")}, {"size", Value(0)}},
       {{"expected size to be at least (1), got 0", {"size"}}}},
      {"unknown values wait for the plan", {{"name", Value::Unknown()}, {"size", Value::Unknown()}}, {}},
      {"bad duration in the timeouts block",
       {{"name", Value("n")}, {"timeouts", Obj({{"create", Value("45")}, {"delete", Value("1h30m")}})}},
       {{"time: missing unit in duration \"45\"", {"timeouts", "create"}}}},
  };
  // Not const, because each case's configuration is completed in place. ThingConfig then adds the
  // attributes still unset, as nulls or empty lists.
  for (auto& c : cases) {
    // The host insists on the required region being present.
    c.config.emplace("region", Value("eu"));
    EXPECT_EQ(Summaries(ValidateConfig(*block, ThingConfig(c.config), env)), c.expected) << c.what;
  }
}

// What the host lets through and the SDK refuses: an explicit null for a
// required attribute, numbers an integer attribute cannot hold, and
// timeouts that would end a wait before it starts.
TEST(ValidateConfig, RefusesValuesTheHostLetsThroughAtTheirAttribute) {
  auto block = BuildBlock({{"name", String().Required()},
                           {"count", Int().Optional().Validate(validation::IntAtLeast(1))},
                           {"ports", ListOf(Schema::Type::Int).Optional()},
                           {"rule", ListOfBlocks({{"port", Int().Required()}}).Optional()}},
                          BlockRole::Resource, fixtures::ThingTimeouts());
  // A valid block for the cases that are about something else.
  const Value rule = Value::List({Obj({{"port", Value(1)}})});
  const std::string range = " to be a whole number from -9223372036854775808 to 9223372036854775807, got ";
  // The two valid edges are written differently on purpose. The highest value is an int64_t
  // because a double would round it up to 2 to the 63rd, which a later case expects to be refused.
  // The lowest, minus 2 to the 63rd, is exact as a double.
  struct Case {
    const char* what;
    ValueMap config;
    std::vector<Expected> expected;
  } cases[] = {
      {"valid edges",
       {{"count", Value(int64_t{9223372036854775807})}, {"ports", Value::List({Value(-9223372036854775807.0 - 1)})}},
       {}},
      {"whole number sent as a double", {{"count", Value(3.0)}}, {}},
      {"explicit null for a required attribute", {{"name", Value()}}, {{"Missing required argument", {"name"}}}},
      {"explicit null inside a block",
       {{"rule", Value::List({Obj({{"port", Value()}})})}},
       {{"Missing required argument", {"rule", "0", "port"}}}},
      {"unknown required value waits for the plan", {{"name", Value::Unknown()}}, {}},
      // Reported alone: IntAtLeast would judge the truncated 0.
      {"not whole", {{"count", Value(0.5)}}, {{"expected count to be a whole number, got 0.5", {"count"}}}},
      {"beyond 64 bits", {{"count", Value(1e30)}}, {{"expected count" + range + "1e+30", {"count"}}}},
      {"two to the 63rd",
       {{"count", Value(9223372036854775808.0)}},
       {{"expected count" + range + "9223372036854775808", {"count"}}}},
      {"element of a list of integers",
       {{"ports", Value::List({Value(80), Value(2.5)})}},
       {{"expected ports.1 to be a whole number, got 2.5", {"ports"}}}},
      {"zero timeout",
       {{"timeouts", Obj({{"create", Value("0s")}})}},
       {{"expected timeouts.create to be a duration of at least 1ms, got 0s", {"timeouts", "create"}}}},
      {"negative timeout",
       {{"timeouts", Obj({{"delete", Value("-5m")}})}},
       {{"expected timeouts.delete to be a duration of at least 1ms, got -5m", {"timeouts", "delete"}}}},
      {"timeout below a millisecond",
       {{"timeouts", Obj({{"create", Value("500us")}})}},
       {{"expected timeouts.create to be a duration of at least 1ms, got 500us", {"timeouts", "create"}}}},
      {"shortest timeout", {{"timeouts", Obj({{"create", Value("1ms")}})}}, {}},
  };
  for (auto& c : cases) {
    // emplace leaves an existing key alone, so a case that sets name or rule itself, even to null,
    // keeps its own value.
    c.config.emplace("name", Value("n"));
    c.config.emplace("rule", rule);
    EXPECT_EQ(Summaries(ValidateConfig(*block, Obj(c.config), fixtures::FakeEnv({}))), c.expected) << c.what;
  }
}

// The first rule is valid and the second is not, which shows that the index counts from zero and
// belongs to the failing element: port 0 in the second rule is "rule.1.port" in the message and
// rule, 1, port in the path.
TEST(ValidateConfig, NamesAttributesOfNestedBlocksByTheirFullKey) {
  auto block =
      BuildBlock({{"rule", ListOfBlocks({{"port", Int().Required().Validate(validation::IntAtLeast(1))}}).Optional()}},
                 BlockRole::Resource);
  Value config = Obj({{"rule", Value::List({Obj({{"port", Value(5)}}), Obj({{"port", Value(0)}})})}});
  EXPECT_EQ(Summaries(ValidateConfig(*block, config, fixtures::FakeEnv({}))),
            (std::vector<Expected>{{"expected rule.1.port to be at least (1), got 0", {"rule", "1", "port"}}}));
}

// The host is told that a required attribute with an environment default
// is optional, so the SDK reports it missing in the host's own words.
TEST(ValidateConfig, ARequiredAttributeWithoutItsEnvironmentValueIsMissing) {
  // Name and region are given, so the token is the only thing that can be missing. The second call
  // changes nothing but the environment, and the error disappears.
  auto block = fixtures::ThingBlock();
  auto diags =
      ValidateConfig(*block, ThingConfig({{"name", Value("n")}, {"region", Value("eu")}}), fixtures::FakeEnv({}));
  // Stops the test here when the count is wrong, as the lines below index the first element.
  ASSERT_EQ(diags.size(), 1u);
  EXPECT_EQ(diags[0].summary, "Missing required argument");
  EXPECT_EQ(diags[0].detail, "The argument \"token\" is required, but no definition was found.");
  EXPECT_EQ(diags[0].attributePath, Path{"token"});
  EXPECT_TRUE(ValidateConfig(*block, ThingConfig({{"name", Value("n")}, {"region", Value("eu")}}),
                             fixtures::FakeEnv({{"THING_TOKEN", "t"}}))
                  .empty());
}

// The attribute is not configured, so its value comes from N. The message has to name the
// variable, its text and the attribute, since the user will find nothing wrong in the
// configuration itself.
TEST(ValidateConfig, AnEnvironmentValueOfTheWrongFormIsAnError) {
  auto block = BuildBlock({{"n", Int().Optional().DefaultFromEnv("N")}}, BlockRole::Provider);
  auto diags = ValidateConfig(*block, Obj({}), fixtures::FakeEnv({{"N", "many"}}));
  ASSERT_EQ(diags.size(), 1u);
  EXPECT_EQ(diags[0].summary, "the environment variable N (many) is not a valid integer for n");
}

}  // namespace
}  // namespace tfplugin::internal
