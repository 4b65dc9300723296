#include "qel/quote.hpp"

#include <gtest/gtest.h>

namespace qel {
namespace {

struct QuoteCase {
  const char* name;
  std::string input;
  std::string expected;
};

class QuoteValueTest : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteValueTest, QuotesAndEscapes) { EXPECT_EQ(quoteValue(GetParam().input), GetParam().expected); }

// The nul row passes its length, since a std::string built from a bare literal ends at the first
// NUL. A hex escape takes in all hex digits that follow it, so the literal in no_break_space is
// split before the b.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuoteValueTest,
    ::testing::Values(QuoteCase{"plain", "I3_METAL", "\"I3_METAL\""}, QuoteCase{"empty", "", "\"\""},
                      QuoteCase{"quote_and_backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
                      QuoteCase{"named_controls", "\a\b\f\n\r\t\v", "\"\\a\\b\\f\\n\\r\\t\\v\""},
                      QuoteCase{"other_controls", std::string("\x01\x1f\x7f", 3), "\"\\x01\\x1f\\x7f\""},
                      QuoteCase{"nul", std::string("a\0b", 3), "\"a\\x00b\""},
                      QuoteCase{"blank_kept", " x ", "\" x \""},
                      QuoteCase{"printable_non_ascii_kept", "caf\xc3\xa9 \xe2\x82\xac", "\"caf\xc3\xa9 \xe2\x82\xac\""},
                      QuoteCase{"astral_printable_kept", "\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},
                      QuoteCase{"no_break_space",
                                "a\xc2\xa0"
                                "b",
                                "\"a\\u00a0b\""},
                      QuoteCase{"zero_width_space", "\xe2\x80\x8b", "\"\\u200b\""},
                      QuoteCase{"byte_order_mark", "\xef\xbb\xbf", "\"\\ufeff\""},
                      QuoteCase{"astral_private_use", "\xf3\xb0\x80\x80", "\"\\U000f0000\""},
                      QuoteCase{"invalid_byte",
                                "a\xff"
                                "b",
                                "\"a\\xffb\""},
                      QuoteCase{"truncated_sequence", "\xe2\x82", "\"\\xe2\\x82\""},
                      QuoteCase{"overlong_slash", "\xc0\xaf", "\"\\xc0\\xaf\""},
                      QuoteCase{"encoded_surrogate", "\xed\xa0\x80", "\"\\xed\\xa0\\x80\""},
                      QuoteCase{"replacement_character_kept", "\xef\xbf\xbd", "\"\xef\xbf\xbd\""}),
    [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace qel
