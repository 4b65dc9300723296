/*
 * Checks that operation ids are well-formed and do not repeat, on one thread or across several,
 * and that application contexts carry one under "opId". A default context is created with an id,
 * while InsertOperationId adds one only where it is missing.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <thread>
#include <vector>

#include "runtime/common/operation_id.hpp"

namespace plix::common {
namespace {

TEST(NewOpIdTest, IsAVersion4UuidText) {
  // The fixed 4 is the UUID version, and [89ab] is the variant, whose top two bits are 10. Only
  // lower-case digits pass.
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
  // A set drops duplicates, so one repeated id would leave fewer than 200.
  EXPECT_EQ(seen.size(), 200u);
}

// Each thread draws its own batches of random bytes: no two threads, and
// no two batches of one thread, hand out the same id.
TEST(NewOpIdConcurrencyTest, DiffersAcrossThreadsAndBatches) {
  constexpr int kThreads = 8;
  constexpr int kIdsEach = 100;  // several batches a thread
  // Sized before any thread starts: each thread then appends only to its own inner vector, so no
  // lock is needed.
  std::vector<std::vector<std::string>> ids(kThreads);
  {
    // The jthreads join when this block ends, so all ids are written before they are read below.
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      // t is captured by value because the loop changes it while threads run.
      threads.emplace_back([&ids, t] {
        for (int i = 0; i < kIdsEach; ++i) ids[t].push_back(NewOpId());
      });
    }
  }
  std::set<std::string> seen;
  for (const auto& each : ids) seen.insert(each.begin(), each.end());
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kIdsEach));
}

TEST(OperationIdTest, DefaultApplicationContextHoldsOnlyAnOpId) {
  auto context = NewDefaultApplicationContext();
  ASSERT_EQ(context->GetAllProperties().size(), 1u);
  // A missing id becomes empty text of length 0 and fails the comparison, without reading an empty
  // optional.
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
