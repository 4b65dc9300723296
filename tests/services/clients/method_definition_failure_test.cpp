// A method-definition builder that cannot derive a definition logs which
// part failed and leaves the operation without a definition; the client is
// still built.

#include <gtest/gtest.h>

#include <string>

#include "services/client/generated_client.hpp"
#include "services/record_vocabulary.hpp"
#include "services/support/fake_connector.hpp"

namespace qel::services {
namespace {

using plix::bindings::BindingTypePtr;

// A reference whose target is missing: deriving its definition fails.
BindingTypePtr Dangling() {
  // The missing target is a null pointer handed back by the callback, so building the reference
  // itself succeeds. The failure only appears when something asks the callback for the target,
  // which happens as the client derives its definitions.
  return plix::bindings::NewReferenceType([] { return BindingTypePtr(); });
}

// A complete operation that each case copies and then breaks in exactly one place, so a logged
// failure can only come from the part under test.
client::Operation Get() {
  return {.wireName = "get",
          .httpMethod = "GET",
          .urlTemplate = "/broken",
          .params = {client::PathParam("org", type::String)},
          .output = type::Void.Build(),
          .errors = {}};
}

struct FailureCase {
  std::string name;
  client::Operation operation;
  std::string logLine;
};

// Without this overload the test framework would describe a failing parameter by its raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

std::vector<FailureCase> Cases() {
  client::Operation input = Get();
  input.params.push_back({"bad", "Bad", Dangling(), client::Place::Query, "bad"});
  client::Operation output = Get();
  output.output = Dangling();
  client::Operation error = Get();
  // An error entry carries the function that builds its type, hence the address of Dangling here,
  // while the input and output above take the built type itself.
  error.errors.push_back({"Broken", "com.zandor.test.broken", &Dangling, 418});
  // The class and method names in this text must match the description built in the test. The
  // finished input line ends "method's input -  Binding type cannot be nil", and both spaces after
  // the dash are part of the match.
  const std::string prefix = "Error in ConvertToDataDefinition for DefaultBrokenClient.get method's ";
  return {
      {"Input", input, prefix + "input -  Binding type cannot be nil"},
      {"Output", output, prefix + "output -  Binding type cannot be nil"},
      {"DeclaredError", error, prefix + "errors.Broken error -  Binding type cannot be nil"},
  };
}

class MethodDefinitionFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(MethodDefinitionFailure, IsLoggedAndLeavesNoDefinition) {
  const client::Interface description{
      .className = "DefaultBrokenClient", .name = "com.zandor.test.broken", .operations = {GetParam().operation}};
  ::testing::internal::CaptureStderr();
  // The capture encloses only the constructor, so the test also pins down that the definitions are
  // derived, and the failure logged, at construction rather than at the first call.
  client::GeneratedClient broken(description, std::make_shared<testing::FakeConnector>());
  const std::string log = ::testing::internal::GetCapturedStderr();

  EXPECT_NE(log.find(GetParam().logLine), std::string::npos) << log;
  // The key has to be present with an empty value. Checking the count first keeps at() below from
  // throwing when the entry is missing altogether.
  ASSERT_EQ(broken.MethodNameToDefMap().count("get"), 1u);
  EXPECT_FALSE(broken.MethodNameToDefMap().at("get").has_value());
  // The failed method is still listed among the identifiers, although it has no definition.
  ASSERT_EQ(broken.MethodIdentifiers().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Parts, MethodDefinitionFailure, ::testing::ValuesIn(Cases()),
                         [](const auto& instance) { return instance.param.name; });

}  // namespace
}  // namespace qel::services
