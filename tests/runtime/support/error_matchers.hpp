#pragma once

// Compact expectations on runtime error lists: each error as its key and
// arguments.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/l10n/error.hpp"

namespace plix::testing {

struct ExpectedError {
  std::string id;
  l10n::ErrorArgs args;
};

inline void ExpectErrors(const l10n::ErrorList& actual, const std::vector<ExpectedError>& expected) {
  ASSERT_EQ(actual.size(), expected.size()) << "first: " << (actual.empty() ? "" : actual.front().Text());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(actual[i].ID(), expected[i].id) << "at " << i;
    EXPECT_EQ(actual[i].Args(), expected[i].args) << "at " << i << ": " << actual[i].Text();
  }
}

}  // namespace plix::testing
