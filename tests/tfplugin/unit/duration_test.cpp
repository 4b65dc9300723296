/*
 * Checks ParseGoDuration against tables of texts: accepted ones must give the right number of
 * milliseconds, refused ones the exact error message.
 */
#include "tfplugin/internal/duration.hpp"

#include <gtest/gtest.h>

namespace tfplugin::internal {
namespace {

using std::chrono::milliseconds;

// Parts smaller than a millisecond are cut off, not rounded: 1500us gives 1 and 10µs gives 0.
TEST(GoDuration, ParsesTheHostsSyntax) {
  struct Case {
    const char* text;
    long long ms;
  } cases[] = {
      {"45m", 45 * 60'000}, {"1h30m", 90 * 60'000}, {"1.5h", 90 * 60'000},
      {"300ms", 300},       {"2h0m10s", 7'210'000}, {"0", 0},
      {"0.3s", 300},        {"-1m", -60'000},       {"1500us", 1},
      {"10\u00b5s", 0},     {"+5s", 5000},          {".5s", 500},
  };
  for (const auto& c : cases) {
    auto parsed = ParseGoDuration(c.text);
    ASSERT_TRUE(parsed) << c.text << ": " << parsed.error();
    EXPECT_EQ(parsed->count(), c.ms) << c.text;
  }
}

// The last case is about size, not syntax: 99999999999h would fit in 64 bits as milliseconds
// (3.6e17) but not as nanoseconds (3.6e23), the unit Go counts in.
TEST(GoDuration, RejectsWithTheHostLanguagesMessages) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "time: invalid duration \"\""},
      {"45", "time: missing unit in duration \"45\""},
      {"5x", "time: unknown unit \"x\" in duration \"5x\""},
      {"m", "time: invalid duration \"m\""},
      {"1h.", "time: invalid duration \"1h.\""},
      {"99999999999h", "time: invalid duration \"99999999999h\""},
  };
  for (const auto& c : cases) {
    auto parsed = ParseGoDuration(c.text);
    ASSERT_FALSE(parsed) << c.text;
    EXPECT_EQ(parsed.error(), c.message) << c.text;
  }
}

}  // namespace
}  // namespace tfplugin::internal
