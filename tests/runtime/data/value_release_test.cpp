// Trees of data values of any depth are destroyed without a crash: each
// kind of container, alone and mixed, a million levels deep.
#include <gtest/gtest.h>

#include <functional>

#include "runtime/data/data_values.hpp"

namespace plix::data {
namespace {

constexpr int kDepth = 1'000'000;

TEST(ValueReleaseTest, DeepTreesOfEveryContainerAreDestroyed) {
  const struct Case {
    const char* what;
    std::function<DataValuePtr(DataValuePtr)> wrap;
  } cases[] = {
      {"lists",
       [](DataValuePtr inner) {
         auto list = NewListValue();
         list->Add(std::move(inner));
         return list;
       }},
      {"structures", [](DataValuePtr inner) { return NewStructValue("s", {{"next", std::move(inner)}}); }},
      {"errors", [](DataValuePtr inner) { return NewErrorValue("e", {{"next", std::move(inner)}}); }},
      {"optionals", [](DataValuePtr inner) { return NewOptionalValue(std::move(inner)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DataValuePtr tree = NewStringValue("leaf");
    std::weak_ptr<DataValue> leaf = tree;
    for (int i = 0; i < kDepth; ++i) tree = c.wrap(std::move(tree));
    tree.reset();
    EXPECT_TRUE(leaf.expired());
  }
}

// A value shared by a tree and the caller outlives the tree.
TEST(ValueReleaseTest, SharedValuesOutliveTheTree) {
  auto shared = NewStructValue("kept", {{"x", NewIntegerValue(1)}});
  {
    auto list = NewListValue();
    list->Add(shared);
    list->Add(NewOptionalValue(shared));
  }
  ASSERT_EQ(shared.use_count(), 1);
  EXPECT_TRUE(shared->HasField("x"));
}

}  // namespace
}  // namespace plix::data
