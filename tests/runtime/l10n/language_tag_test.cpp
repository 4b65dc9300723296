/*
 * Checks that language tags are parsed into one canonical spelling and that a request is matched
 * to the best of the supported languages. Parse yields no value for a malformed tag.
 * BestLanguageMatch takes parsed tags as the supported side but the request as raw text, which may
 * list several languages with weights.
 */
#include <gtest/gtest.h>

#include "runtime/l10n/language_tag.hpp"

namespace plix::l10n {
namespace {

// Case and separator are normalised by the role of each part: "zh-hant-tw" becomes "zh-Hant-TW",
// and "de_CH" becomes "de-CH".
TEST(LanguageTagTest, ParsesAndCanonicalisesWellFormedTags) {
  const std::pair<std::string, std::string> cases[] = {
      {"en", "en"},
      {"EN-us", "en-US"},
      {"de_CH", "de-CH"},
      {"zh-hant-tw", "zh-Hant-TW"},
      {"es-419", "es-419"},
      {"sl-rozaj-biske", "sl-rozaj-biske"},
      {"de-CH-1901", "de-CH-1901"},
      {"en-US-u-ca-gregory", "en-US-u-ca-gregory"},
      {"en-x-private", "en-x-private"},
      {"zh-yue-HK", "zh-yue-HK"},
  };
  for (const auto& [text, canonical] : cases) {
    auto tag = LanguageTag::Parse(text);
    ASSERT_TRUE(tag.has_value()) << text;
    EXPECT_EQ(tag->String(), canonical);
  }
}

TEST(LanguageTagTest, RejectsMalformedTags) {
  // Among these are empty parts ("en--US", "en-") and a single-letter part with nothing after it
  // ("en-u", "en-x").
  for (const char* text :
       {"", "e", "english-language-tag", "en--US", "en-", "1en", "en-u", "en-x", "en US", "de-CH-x-"}) {
    EXPECT_FALSE(LanguageTag::Parse(text).has_value()) << text;
  }
}

// "de-AT" gets "de" although "de-DE" comes earlier in the list, while "pt" accepts "pt-BR" because
// no bare "pt" is supported. A weight of 0 rules a language out, and "*" alone matches nothing.
TEST(BestLanguageMatchTest, PrefersExactThenCloserThenBareLanguage) {
  std::vector<LanguageTag> supported;
  for (const char* t : {"en", "de-DE", "de", "pt-BR", "zh-Hant"}) supported.push_back(*LanguageTag::Parse(t));
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"de-DE", "de-DE"},   {"de-AT", "de"},     {"pt", "pt-BR"},        {"zh-Hant-TW", "zh-Hant"},
      {"fi", std::nullopt}, {"*", std::nullopt}, {"fi, en;q=0.1", "en"}, {"de;q=0, en", "en"},
  };
  for (const auto& [requested, expected] : cases) {
    auto match = BestLanguageMatch(supported, requested);
    EXPECT_EQ(match ? std::optional(match->String()) : std::nullopt, expected) << requested;
  }
}

}  // namespace
}  // namespace plix::l10n
