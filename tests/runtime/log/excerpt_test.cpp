#include "runtime/log/excerpt.hpp"

#include <gtest/gtest.h>

#include "runtime/log/utf8.hpp"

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

// Long texts are checked eight bytes at a time up to the first byte with
// its high bit set: whatever the sequence's place, before, across or after
// a word's boundary, it is judged as on its own.
TEST(Utf8Test, SequencesAtEveryPlaceOfALongText) {
  struct Case {
    const char* name;
    std::string sequence;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"two-byte letter", "\xc3\xa9", true},  {"four-byte symbol", "\xf0\x9f\x98\x80", true},
      {"byte never in UTF-8", "\xff", false}, {"lone continuation byte", "\x80", false},
      {"overlong slash", "\xc0\xaf", false},  {"surrogate", "\xed\xa0\x80", false},
  };
  for (const Case& c : cases) {
    for (std::size_t at = 0; at <= 20; ++at) {
      std::string text(20, 'a');
      text.insert(at, c.sequence);
      EXPECT_EQ(IsValidUtf8(text), c.valid) << c.name << " at " << at;
    }
  }
  // A sequence cut off by the end of the text, after whole words of ASCII.
  std::string cut(16, 'a');
  cut.append("\xe2\x82");
  EXPECT_FALSE(IsValidUtf8(cut));
  EXPECT_TRUE(IsValidUtf8(std::string(16, 'a')));
  EXPECT_TRUE(IsValidUtf8(""));
}

}  // namespace
}  // namespace plix::log
