/*
 * Checks how references to structures get their targets by name once all definitions are known.
 * Definitions and references are first added to a resolver, then ResolveReferences gives each open
 * reference the stored definition of its name. It stops at the first name it can't find, keeping
 * the targets set so far, and leaves alone references that came with a target.
 */
#include <gtest/gtest.h>

#include "runtime/data/data_definitions.hpp"
#include "runtime/data/data_values.hpp"
#include "runtime/support/error_matchers.hpp"

namespace plix::data {
namespace {

using plix::testing::ExpectErrors;

// A node whose optional "next" field is a node again: the reference sits
// inside the structure it names.
TEST(ReferenceResolverTest, ResolvesARecursiveStructure) {
  auto resolver = NewReferenceResolver();
  // The reference has to exist before the structure, which holds it as a field; resolving
  // afterwards closes the circle.
  auto next = NewStructRefDefinition("node");
  resolver->AddReference(next);
  auto node = NewStructDefinition(
      "node", DefinitionTable{{"value", NewIntegerDefinition()}, {"next", NewOptionalDefinition(next)}});
  resolver->AddDefinition(node);

  EXPECT_TRUE(resolver->ResolveReferences().empty());
  EXPECT_EQ(next->Target(), node);

  auto tail = NewStructValue("node", {{"value", NewIntegerValue(2)}});
  auto head = NewStructValue("node", {{"value", NewIntegerValue(1)}, {"next", NewOptionalValue(tail)}});
  EXPECT_TRUE(node->ValidInstanceOf(head));
  // The head shares this tail, so the change made here is seen when the head is validated.
  tail->SetField("value", NewStringValue("bad"));
  // The errors run from the inside out: the type mismatch, then field \"value\" of the tail, then
  // field \"next\" of the head.
  ExpectErrors(node->Validate(head),
               {{"plix.data.validate.mismatch", {{"actualType", "STRING"}, {"expectedType", "INTEGER"}}},
                {"plix.data.structure.field.invalid", {{"structName", "node"}, {"fieldName", "value"}}},
                {"plix.data.structure.field.invalid", {{"structName", "node"}, {"fieldName", "next"}}}});
}

TEST(ReferenceResolverTest, UndefinedStructureStopsAndLeavesLaterReferences) {
  auto resolver = NewReferenceResolver();
  auto defined = NewStructDefinition("a", DefinitionTable{});
  resolver->AddDefinition(defined);
  auto first = NewStructRefDefinition("a");
  auto missing = NewStructRefDefinition("nowhere");
  auto later = NewStructRefDefinition("a");
  // The order of adding matters, since the failing reference must stand between the two that could
  // be resolved.
  for (const auto& ref : {first, missing, later}) resolver->AddReference(ref);

  ExpectErrors(resolver->ResolveReferences(),
               {{"plix.data.structref.structure.not.defined", {{"referenceType", "nowhere"}}}});
  EXPECT_EQ(first->Target(), defined);
  EXPECT_EQ(later->Target(), nullptr);
}

TEST(ReferenceResolverTest, SkipsReferencesThatAlreadyHaveATarget) {
  auto resolver = NewReferenceResolver();
  // Same name but another object than the stored one, so the final pointer comparison shows which
  // of them the reference holds.
  auto own = NewStructDefinition("a", DefinitionTable{{"x", NewStringDefinition()}});
  auto stored = NewStructDefinition("a", DefinitionTable{});
  resolver->AddDefinition(stored);
  auto reference = NewStructRefDefinition("a", own);
  resolver->AddReference(reference);
  EXPECT_TRUE(resolver->ResolveReferences().empty());
  EXPECT_EQ(reference->Target(), own);
}

TEST(ReferenceResolverTest, DefinitionLookups) {
  auto resolver = NewReferenceResolver();
  auto first = NewStructDefinition("a", DefinitionTable{});
  auto second = NewStructDefinition("a", DefinitionTable{{"x", NewStringDefinition()}});
  resolver->AddDefinition(first);
  resolver->AddDefinition(second);
  EXPECT_TRUE(resolver->IsDefined("a"));
  // A second definition of the same name replaces the first.
  EXPECT_EQ(resolver->Definition("a"), second);
  EXPECT_FALSE(resolver->IsDefined("b"));
  // An unknown name gives an empty definition and not null, so IsDefined is the way to test for
  // absence.
  auto absent = resolver->Definition("b");
  ASSERT_NE(absent, nullptr);
  EXPECT_EQ(absent->Name(), "");
  EXPECT_TRUE(absent->FieldNames().empty());
}

}  // namespace
}  // namespace plix::data
