// Trees of data values of any depth are destroyed without a crash: each
// kind of container, alone and mixed, a million levels deep.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>

#include "runtime/data/data_values.hpp"

// Allocation in this test binary can be made to fail on one thread, as it
// does when memory runs out.
namespace {
thread_local bool failAllocations = false;

void* Allocate(std::size_t size) noexcept {
  if (failAllocations) return nullptr;
  return std::malloc(size != 0 ? size : 1);
}
}  // namespace

// Every form of operator new and delete that does not take an alignment is
// replaced, so that each pair stays matched (the aligned ones keep theirs).
void* operator new(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
// The replaced operator new takes its memory from malloc, so free is right;
// the compiler cannot see that across the replacement.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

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

// Releasing a tree needs no memory it cannot do without: with every
// allocation failing, trees of each shape are still released in full and
// nothing escapes the destructors.
TEST(ValueReleaseTest, ReleasingUnderAFailingAllocatorNeitherThrowsNorLeaks) {
  constexpr int kWidth = 2000;
  constexpr int kChain = 400;  // as deep as a decoded reply may nest, nearly
  const struct Case {
    const char* what;
    std::function<DataValuePtr(DataValuePtr leaf)> build;
  } cases[] = {
      {"a long list of lists",
       [](DataValuePtr leaf) {
         auto outer = NewListValue();
         for (int i = 0; i < kWidth; ++i) {
           auto inner = NewListValue();
           inner->Add(NewIntegerValue(i));
           inner->Add(i == kWidth / 2 ? leaf : NewStringValue("x"));
           outer->Add(inner);
         }
         return outer;
       }},
      {"a chain of structures, optionals and lists",
       [](DataValuePtr leaf) {
         DataValuePtr tree = std::move(leaf);
         for (int i = 0; i < kChain; ++i) {
           auto list = NewListValue();
           list->Add(NewOptionalValue(NewStructValue("s", {{"next", std::move(tree)}, {"n", NewIntegerValue(i)}})));
           tree = list;
         }
         return tree;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DataValuePtr leaf = NewStructValue("leaf", {{"x", NewIntegerValue(1)}});
    std::weak_ptr<DataValue> watched = leaf;
    DataValuePtr tree = c.build(std::move(leaf));
    failAllocations = true;
    bool threw = false;
    try {
      tree.reset();
    } catch (...) {
      threw = true;
    }
    failAllocations = false;
    EXPECT_FALSE(threw);
    EXPECT_TRUE(watched.expired());
  }
}

}  // namespace
}  // namespace plix::data
