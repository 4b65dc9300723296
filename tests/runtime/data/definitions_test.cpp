/*
 * Checks the factories, texts, equality and validation of data definitions, and the life of a
 * structure reference from unresolved to resolved. Factories report bad input in the log and still
 * return an object, so those tests take the captured log and then compare it with what came back.
 * References report trouble through returned errors instead, and can be given a target once, after
 * which they validate as that target does.
 */
#include <gtest/gtest.h>

#include "runtime/data/data_definitions.hpp"
#include "runtime/data/data_values.hpp"
#include "runtime/support/error_matchers.hpp"
#include "runtime/support/log_capture.hpp"

namespace plix::data {
namespace {

using plix::testing::ExpectErrors;
using plix::testing::LogCapture;

TEST(NewStructDefinitionTest, NullFieldDefinitionGivesEmptyDefinition) {
  LogCapture capture;
  // One null field definition discards the whole structure definition: the name "s" and the good
  // field "ok" are gone as well.
  auto definition = NewStructDefinition("s", DefinitionTable{{"ok", NewStringDefinition()}, {"bad", nullptr}});
  const std::string log = capture.Take();
  EXPECT_EQ(definition->Name(), "");
  EXPECT_TRUE(definition->FieldNames().empty());
  EXPECT_NE(log.find("Missing value for field bad"), std::string::npos) << log;
}

TEST(NewStructDefinitionTest, MissingNameOrTableIsLoggedAndKept) {
  LogCapture capture;
  auto unnamed = NewStructDefinition("", DefinitionTable{{"a", NewStringDefinition()}});
  // std::nullopt means that no table was given, which is logged; the definition still comes back
  // with its name.
  auto tableless = NewStructDefinition("t", std::nullopt);
  const std::string log = capture.Take();
  EXPECT_TRUE(unnamed->HasField("a"));
  EXPECT_EQ(tableless->Name(), "t");
  EXPECT_NE(log.find("StructDefinition name missing"), std::string::npos);
  EXPECT_NE(log.find("Missing fields for StructDefinition"), std::string::npos);
}

TEST(NewErrorDefinitionTest, KeepsDefinitionAsGivenAndLogsEachProblem) {
  LogCapture capture;
  // Unlike a structure definition, an error definition keeps its name list when field definitions
  // are null. Both bad fields are logged, so checking does not stop at the first one.
  auto definition = NewErrorDefinition("", DefinitionTable{{"a", nullptr}, {"b", nullptr}});
  auto tableless = NewErrorDefinition("e", std::nullopt);
  const std::string log = capture.Take();
  EXPECT_EQ(definition->FieldNames(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(tableless->Name(), "e");
  for (const char* line : {"ErrorDefinition name missing", "Missing value for field a", "Missing value for field b",
                           "Missing fields for ErrorDefinition"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
  // Null field definitions are skipped rather than crashing validation.
  EXPECT_TRUE(definition->Validate(NewErrorValue("", {})).empty());
}

TEST(DefinitionTextTest, EachDefinitionNamesItsKind) {
  // The optional definition is the odd one out: its text is empty, so code that prints definitions
  // can't rely on the text to name the kind.
  const std::pair<DataDefinitionPtr, std::string> cases[] = {
      {NewVoidDefinition(), "VOID"},
      {NewIntegerDefinition(), "INTEGER"},
      {NewDoubleDefinition(), "DOUBLE"},
      {NewBooleanDefinition(), "BOOLEAN"},
      {NewStringDefinition(), "STRING"},
      {NewBlobDefinition(), "BLOB"},
      {NewSecretDefinition(), "SECRET"},
      {NewOpaqueDefinition(), "OPAQUE"},
      {NewOptionalDefinition(NewStringDefinition()), ""},
      {NewListDefinition(NewStringDefinition()), "LIST"},
      {NewStructDefinition("s", DefinitionTable{}), "STRUCTURE"},
      {NewErrorDefinition("e", DefinitionTable{}), "ERROR"},
      {NewDynamicStructDefinition({DataType::Structure}), "DYNAMIC_STRUCTURE"},
      {NewAnyErrorDefinition(), "ANY_ERROR"},
      {NewStructRefDefinition("r"), "STRUCTURE_REF"},
  };
  for (const auto& [definition, text] : cases) {
    EXPECT_EQ(definition->String(), text);
    // The text is the kind's name, except for the optional definition.
    if (!text.empty()) {
      EXPECT_EQ(TypeName(definition->Type()), text);
    }
  }
}

TEST(StructDefinitionTest, FieldLookupAndNewValue) {
  auto definition = NewStructDefinition("com.zandor.x", DefinitionTable{{"a", NewStringDefinition()}});
  EXPECT_EQ(definition->Field("a")->Type(), DataType::String);
  // An unknown field name gives null, so the result must be checked before it is used.
  EXPECT_EQ(definition->Field("b"), nullptr);
  auto value = definition->NewValue();
  EXPECT_EQ(value->Name(), "com.zandor.x");
  // A new value takes over the definition's name but none of its fields; \"a\" has to be set by
  // the caller.
  EXPECT_TRUE(value->Fields().empty());
  EXPECT_EQ(NewErrorDefinition("com.zandor.e", DefinitionTable{})->NewValue()->Name(), "com.zandor.e");
}

// Equality looks from the left side: same kind, same name, and each field name of the left one
// present in the right one. Field types don't count, so a STRING \"a\" matches an INTEGER \"a\",
// and further fields on the right are ignored. With {a} on the left, {a, extra} is equal but {b}
// is not.
TEST(StructDefinitionTest, EqualsNeedsSameNameAndEveryOwnField) {
  auto base = NewStructDefinition("n", DefinitionTable{{"a", NewStringDefinition()}});
  struct Case {
    DataDefinitionPtr other;
    bool equal;
  };
  const Case cases[] = {
      {NewStructDefinition("n", DefinitionTable{{"a", NewIntegerDefinition()}}), true},
      {NewStructDefinition("n", DefinitionTable{{"a", NewStringDefinition()}, {"extra", NewStringDefinition()}}), true},
      {NewStructDefinition("n", DefinitionTable{{"b", NewStringDefinition()}}), false},
      {NewStructDefinition("m", DefinitionTable{{"a", NewStringDefinition()}}), false},
      {NewErrorDefinition("n", DefinitionTable{{"a", NewStringDefinition()}}), false},
      {nullptr, false},
  };
  for (const auto& c : cases) EXPECT_EQ(base->Equals(c.other), c.equal);
}

TEST(BooleanDefinitionTest, EqualsAnyBooleanDefinition) {
  auto definition = NewBooleanDefinition();
  EXPECT_TRUE(definition->Equals(NewBooleanDefinition()));
  EXPECT_FALSE(definition->Equals(NewStringDefinition()));
  EXPECT_TRUE(definition->NewValue(true)->Value());
}

// The refusals are tried before the successful call, because they must leave the reference open
// for a later target. Once one is set, even the same target is refused, so a resolved reference
// can't be pointed elsewhere.
TEST(StructRefDefinitionTest, SetTargetRefusals) {
  auto target = NewStructDefinition("t", DefinitionTable{});
  auto other = NewStructDefinition("u", DefinitionTable{});
  auto reference = NewStructRefDefinition("t");

  EXPECT_EQ(reference->SetTarget(nullptr).error().Text(), "StructDefinition may not be nil");
  // The target must bear the name the reference was made with; here \"u\" is offered to a
  // reference to \"t\".
  EXPECT_EQ(reference->SetTarget(other).error().Text(), "type mismatch");
  ASSERT_TRUE(reference->SetTarget(target).has_value());
  EXPECT_EQ(reference->Target(), target);
  EXPECT_EQ(reference->SetTarget(target).error().Text(), "Structref already resolved");
}

TEST(StructRefDefinitionTest, UnresolvedReferenceReportsItsName) {
  auto reference = NewStructRefDefinition("com.zandor.node");
  const plix::testing::ExpectedError notResolved{"plix.data.structref.not.resolved",
                                                 {{"referenceType", "com.zandor.node"}}};
  ExpectErrors(reference->CheckResolved(), {notResolved});
  // Validation against an unresolved reference gives the same error as CheckResolved, although the
  // value has the right name.
  ExpectErrors(reference->Validate(NewStructValue("com.zandor.node")), {notResolved});
}

TEST(StructRefDefinitionTest, ResolvedReferenceValidatesLikeItsTarget) {
  auto target = NewStructDefinition("t", DefinitionTable{{"a", NewStringDefinition()}});
  auto reference = NewStructRefDefinition("t", target);
  EXPECT_TRUE(reference->CheckResolved().empty());
  EXPECT_TRUE(reference->ValidInstanceOf(NewStructValue("t", {{"a", NewStringValue("x")}})));
  // The error names the target structure \"t\" and the missing field, with no trace of the
  // reference in between.
  ExpectErrors(reference->Validate(NewStructValue("t")),
               {{"plix.data.structure.field.missing", {{"structName", "t"}, {"fieldName", "a"}}}});
}

TEST(ContainerDefinitionTest, NewValues) {
  EXPECT_TRUE(NewListDefinition(NewStringDefinition())->NewValue()->IsEmpty());
  // A null element makes an unset optional, not one that is set and holds null.
  EXPECT_FALSE(NewOptionalDefinition(NewStringDefinition())->NewValue(nullptr)->IsSet());
  EXPECT_EQ(NewOptionalDefinition(NewStringDefinition())->ElementType()->Type(), DataType::String);
}

}  // namespace
}  // namespace plix::data
