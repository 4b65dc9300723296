/*
 * Checks how a method is named, described and answered: identifiers join interface and method
 * names, definitions carry input, output and error definitions, and results hold either an output
 * or an error. The two helpers supply one fixed identifier and field-less error definitions, so
 * each test varies just the part it is about. Bad input to the definition factory shows up as a
 * log line plus an empty definition, which is why one test reads the captured log next to the
 * returned object.
 */
#include <gtest/gtest.h>

#include "runtime/core/method_definition.hpp"
#include "runtime/core/method_result.hpp"
#include "runtime/data/data_definitions.hpp"
#include "runtime/support/log_capture.hpp"

namespace plix::core {
namespace {

MethodIdentifier SddcsGet() { return MethodIdentifier(InterfaceIdentifier("com.zandor.qel.orgs.sddcs"), "get"); }

// The table is present but has no fields, which is different from passing no table.
std::shared_ptr<data::ErrorDefinition> ErrorNamed(std::string name) {
  return data::NewErrorDefinition(std::move(name), data::DefinitionTable{});
}

TEST(MethodIdentifierTest, QualifiedNameJoinsInterfaceAndMethodWithAPoint) {
  const MethodIdentifier list(InterfaceIdentifier("com.zandor.qel.orgs"), "list");
  EXPECT_EQ(list.FullyQualifiedName(), "com.zandor.qel.orgs.list");
  EXPECT_EQ(list.InterfaceName(), "com.zandor.qel.orgs");
  EXPECT_EQ(list.Name(), "list");
  EXPECT_EQ(MethodIdentifier::MethodNameDelimiter(), ".");
}

TEST(InterfaceIdentifierTest, EqualityIsByName) {
  const InterfaceIdentifier a("com.zandor.a");
  EXPECT_TRUE(a.Equals(InterfaceIdentifier("com.zandor.a")));
  EXPECT_FALSE(a.Equals(InterfaceIdentifier("com.zandor.b")));
  EXPECT_EQ(a.String(), "com.zandor.a");

  // The two definitions differ in their methods, one having "get" and the other none, and still
  // count as equal because the interface identifier alone decides.
  const InterfaceDefinition one(a, {MethodIdentifier(a, "get")});
  const InterfaceDefinition other(InterfaceIdentifier("com.zandor.a"), {});
  EXPECT_TRUE(one.Equals(other));
}

TEST(MethodDefinitionTest, TextRunsAllPartsTogether) {
  const auto definition = NewMethodDefinition(
      SddcsGet(), data::NewStructDefinition("operation-input", data::DefinitionTable{}),
      data::NewStructDefinition("com.zandor.qel.model.sddc", data::DefinitionTable{}),
      {ErrorNamed("com.zandor.plix.std.errors.not_found"), ErrorNamed("com.zandor.plix.std.errors.unauthenticated")});
  // No separator stands between the parts, so the method name "get" runs straight into "Input:"
  // and the first error name into the next "Error:".
  EXPECT_EQ(definition.String(),
            "Name: com.zandor.qel.orgs.sddcs.getInput: STRUCTUREOutput: STRUCTURE"
            "Error: com.zandor.plix.std.errors.not_foundError: com.zandor.plix.std.errors.unauthenticated");
}

TEST(MethodDefinitionTest, EmptyDefinitionHasEmptyText) { EXPECT_EQ(MethodDefinition().String(), ""); }

TEST(MethodDefinitionTest, MissingInputOrOutputGivesEmptyDefinition) {
  struct Case {
    bool withInput;
    bool withOutput;
    std::string logged;
  };
  // One side is null at a time, so each log line can be traced to the side that caused it.
  const Case cases[] = {
      {false, true, "Input data definition of the MethodIdentifier: com.zandor.qel.orgs.sddcs.get is missing."},
      {true, false, "Output data definition of the MethodIdentifier: com.zandor.qel.orgs.sddcs.get is missing."},
  };
  for (const auto& c : cases) {
    // A new capture for each case keeps the second case from being satisfied by text logged in the
    // first.
    plix::testing::LogCapture capture;
    const auto definition =
        NewMethodDefinition(SddcsGet(), c.withInput ? data::NewStringDefinition() : nullptr,
                            c.withOutput ? data::NewStringDefinition() : nullptr, {ErrorNamed("e")});
    EXPECT_NE(capture.Take().find(c.logged), std::string::npos);
    // An empty identifier still joins its two empty names with the delimiter, which leaves a lone
    // point.
    EXPECT_EQ(definition.Identifier().FullyQualifiedName(), ".");
    EXPECT_EQ(definition.InputDefinition(), nullptr);
    EXPECT_EQ(definition.OutputDefinition(), nullptr);
    EXPECT_TRUE(definition.ErrorDefinitions().empty());
  }
}

TEST(MethodDefinitionTest, ErrorTableByNameWithLaterDuplicateWinning) {
  auto first = ErrorNamed("dup");
  auto second = ErrorNamed("dup");
  const auto definition =
      NewMethodDefinition(SddcsGet(), data::NewStringDefinition(), data::NewStringDefinition(), {first, second});
  // The list of errors keeps both entries of the same name, while the lookup by name yields the
  // one given last.
  EXPECT_EQ(definition.ErrorDefinitions().size(), 2u);
  EXPECT_TRUE(definition.HasErrorDefinition("dup"));
  EXPECT_EQ(definition.ErrorDefinition("dup"), second);
  EXPECT_FALSE(definition.HasErrorDefinition("other"));
  // An unknown name gives a nameless definition and not null, so callers need HasErrorDefinition
  // to tell absence apart.
  auto absent = definition.ErrorDefinition("other");
  ASSERT_NE(absent, nullptr);
  EXPECT_EQ(absent->Name(), "");
}

TEST(MethodResultTest, SuccessHasNoError) {
  auto success = MethodResult::Success(data::NewVoidValue());
  EXPECT_TRUE(success.IsSuccess());
  EXPECT_NE(success.Output(), nullptr);
  auto failure = MethodResult::Failure(data::NewErrorValue("com.zandor.plix.std.errors.not_found"));
  EXPECT_FALSE(failure.IsSuccess());
  EXPECT_EQ(failure.Output(), nullptr);
  EXPECT_EQ(failure.Error()->Name(), "com.zandor.plix.std.errors.not_found");
}

}  // namespace
}  // namespace plix::core
