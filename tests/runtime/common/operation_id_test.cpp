#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "runtime/common/operation_id.hpp"

namespace plix::common {
namespace {

TEST(NewOpIdTest, IsAVersion4UuidText) {
  const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  for (int i = 0; i < 50; ++i) {
    const std::string id = NewOpId();
    ASSERT_EQ(id.size(), 36u);
    EXPECT_TRUE(std::regex_match(id, uuid)) << id;
  }
}

TEST(NewOpIdTest, DiffersPerCall) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) seen.insert(NewOpId());
  EXPECT_EQ(seen.size(), 200u);
}

TEST(OperationIdTest, DefaultApplicationContextHoldsOnlyAnOpId) {
  auto context = NewDefaultApplicationContext();
  ASSERT_EQ(context->GetAllProperties().size(), 1u);
  EXPECT_EQ(context->GetProperty("opId").value_or("").size(), 36u);
}

TEST(OperationIdTest, InsertKeepsAnExistingIdAndAddsAMissingOne) {
  core::ApplicationContext withId(core::WireData{{"opId", "mine"}});
  InsertOperationId(withId);
  EXPECT_EQ(withId.GetProperty("opId"), "mine");

  core::ApplicationContext without(core::WireData{{"other", "x"}});
  InsertOperationId(without);
  EXPECT_EQ(without.GetProperty("opId").value_or("").size(), 36u);
  EXPECT_EQ(without.GetProperty("other"), "x");
}

}  // namespace
}  // namespace plix::common
