/*
 * Checks that completing a value adds an unset optional for each optional field it lacks, changing
 * the value in place. Each test builds a definition and a value that lacks some fields, calls
 * CompleteValue, then looks at the same value object. Validation depends on this step, since an
 * absent optional field counts as an error until completion has put the unset optional there.
 */
#include <gtest/gtest.h>

#include "runtime/data/data_definitions.hpp"
#include "runtime/data/data_values.hpp"

namespace plix::data {
namespace {

// One required and one optional field, so a test can see which of them completion fills in.
std::shared_ptr<ErrorDefinition> ErrorWithOptionalData() {
  return NewErrorDefinition("com.zandor.test.error",
                            DefinitionTable{{"messages", NewListDefinition(NewStringDefinition())},
                                            {"data", NewOptionalDefinition(NewStringDefinition())}});
}

TEST(CompleteValueTest, ErrorValidatesOnlyAfterCompletion) {
  const auto definition = ErrorWithOptionalData();
  auto value = NewErrorValue("com.zandor.test.error", {{"messages", NewListValue()}});
  // Although "data" is optional, its absence fails validation; completion must come first.
  EXPECT_FALSE(definition->ValidInstanceOf(value));
  definition->CompleteValue(value);
  ASSERT_TRUE(value->HasField("data"));
  auto data = As<OptionalValue>(value->Fields().at("data"));
  ASSERT_TRUE(data);
  EXPECT_FALSE(data->IsSet());
  EXPECT_TRUE(definition->ValidInstanceOf(value));
}

TEST(CompleteValueTest, RequiredAbsentFieldsStayAbsentAndPresentOnesAreKept) {
  const auto definition = ErrorWithOptionalData();
  auto kept = NewOptionalValue(NewStringValue("x"));
  auto value = NewErrorValue("com.zandor.test.error", {{"data", kept}});
  definition->CompleteValue(value);
  EXPECT_FALSE(value->HasField("messages"));
  // Comparing pointers shows that the optional already present was kept and not replaced by an
  // equal one.
  EXPECT_EQ(value->Fields().at("data"), kept);
}

// Completion reaches structures inside optionals, lists and other structures.
TEST(CompleteValueTest, WalksIntoNestedValues) {
  auto leaf = NewStructDefinition("leaf", DefinitionTable{{"note", NewOptionalDefinition(NewStringDefinition())}});
  auto root = NewStructDefinition(
      "root",
      DefinitionTable{{"one", NewOptionalDefinition(leaf)}, {"many", NewListDefinition(leaf)}, {"direct", leaf}});

  // The test holds on to these three structures, so changes made through the root are visible here
  // without reading them back out of it.
  auto inOptional = NewStructValue("leaf");
  auto inList = NewStructValue("leaf");
  auto direct = NewStructValue("leaf");
  auto list = NewListValue();
  list->Add(inList);
  auto value = NewStructValue("root", {{"one", NewOptionalValue(inOptional)}, {"many", list}, {"direct", direct}});

  root->CompleteValue(value);
  for (const auto& leafValue : {inOptional, inList, direct}) {
    EXPECT_TRUE(leafValue->HasField("note"));
  }
}

TEST(CompleteValueTest, IgnoresValuesOfAnotherKind) {
  auto definition = NewStructDefinition("s", DefinitionTable{{"o", NewOptionalDefinition(NewStringDefinition())}});
  // The error has the same name as the structure definition, so the difference in kind alone must
  // stop completion.
  auto error = NewErrorValue("s");
  definition->CompleteValue(error);
  definition->CompleteValue(nullptr);
  EXPECT_FALSE(error->HasField("o"));
}

TEST(CompleteValueTest, ResolvedReferenceCompletesThroughItsTarget) {
  auto target = NewStructDefinition("t", DefinitionTable{{"o", NewOptionalDefinition(NewStringDefinition())}});
  auto reference = NewStructRefDefinition("t", target);
  auto value = NewStructValue("t");
  reference->CompleteValue(value);
  EXPECT_TRUE(value->HasField("o"));

  auto unresolved = NewStructRefDefinition("t");
  auto untouched = NewStructValue("t");
  // Without a target the reference knows no fields, so completion leaves the value empty.
  unresolved->CompleteValue(untouched);
  EXPECT_TRUE(untouched->Fields().empty());
}

}  // namespace
}  // namespace plix::data
