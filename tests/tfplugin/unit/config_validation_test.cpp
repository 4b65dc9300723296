#include "tfplugin/internal/config_validation.hpp"

#include <gtest/gtest.h>

#include "tfplugin/unit/fixtures.hpp"

namespace tfplugin::internal {
namespace {

using fixtures::Obj;
using fixtures::ThingConfig;

struct Expected {
  std::string summary;
  Path path;
};

std::vector<Expected> Summaries(const Diagnostics& diags) {
  std::vector<Expected> out;
  for (const auto& d : diags) {
    EXPECT_EQ(d.severity, Diagnostic::Severity::Error);
    out.push_back({d.summary, d.attributePath});
  }
  return out;
}

bool operator==(const Expected& a, const Expected& b) { return a.summary == b.summary && a.path == b.path; }

void PrintTo(const Expected& e, std::ostream* os) { *os << "{" << e.summary << "}"; }

TEST(ValidateConfig, ReportsEachValidatorsMessageAtItsAttribute) {
  auto block = fixtures::ThingBlock();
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
  for (const auto& c : cases) {
    EXPECT_EQ(Summaries(ValidateConfig(*block, ThingConfig(c.config), env)), c.expected) << c.what;
  }
}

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
  auto block = fixtures::ThingBlock();
  auto diags = ValidateConfig(*block, ThingConfig({{"name", Value("n")}}), fixtures::FakeEnv({}));
  ASSERT_EQ(diags.size(), 1u);
  EXPECT_EQ(diags[0].summary, "Missing required argument");
  EXPECT_EQ(diags[0].detail, "The argument \"token\" is required, but no definition was found.");
  EXPECT_EQ(diags[0].attributePath, Path{"token"});
  EXPECT_TRUE(
      ValidateConfig(*block, ThingConfig({{"name", Value("n")}}), fixtures::FakeEnv({{"THING_TOKEN", "t"}})).empty());
}

TEST(ValidateConfig, AnEnvironmentValueOfTheWrongFormIsAnError) {
  auto block = BuildBlock({{"n", Int().Optional().DefaultFromEnv("N")}}, BlockRole::Provider);
  auto diags = ValidateConfig(*block, Obj({}), fixtures::FakeEnv({{"N", "many"}}));
  ASSERT_EQ(diags.size(), 1u);
  EXPECT_EQ(diags[0].summary, "the environment variable N (many) is not a valid integer for n");
}

}  // namespace
}  // namespace tfplugin::internal
