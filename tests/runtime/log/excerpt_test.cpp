#include "runtime/log/excerpt.hpp"

#include <gtest/gtest.h>

namespace plix::log {
namespace {

TEST(PrintableExcerptTest, ShortPrintableBoundedText) {
  const struct Case {
    const char* what;
    std::string text;
    std::size_t max;
    std::string excerpt;
  } cases[] = {
      {"short text unchanged", "not found", 200, "not found"},
      {"empty", "", 200, ""},
      {"control characters replaced", "a\nb\x01", 200,
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD"},
      {"ill-formed UTF-8 replaced", "a\xff", 200, "a\xEF\xBF\xBD"},
      {"cut with the full length", std::string(1000, 'x'), 10, "xxxxxxxxxx... (1000 bytes)"},
      {"cut before a character that does not fit", "abcdefghi\xC3\xA9z", 10, "abcdefghi... (12 bytes)"},
      {"exactly the limit", "0123456789", 10, "0123456789"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PrintableExcerpt(c.text, c.max), c.excerpt) << c.what;
  }
  EXPECT_LE(PrintableExcerpt(std::string(10'000'000, 'y')).size(), kExcerptBytes + 32);
}

}  // namespace
}  // namespace plix::log
