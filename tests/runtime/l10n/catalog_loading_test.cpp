/*
 * Loads message catalogues from a stream, from files named by path and from a callback asked per
 * language, then reads them back through Lookup. The stream cases sit in a table: each feeds its
 * text to AddBundle as English and compares the error, the log and the loaded keys. Loading stops
 * at the first bad line but keeps the entries before it. A bundle that fails to load is both
 * returned as an error and logged, so those tests start a LogCapture before the call and take its
 * text before checking.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "runtime/l10n/message_factory.hpp"
#include "runtime/support/log_capture.hpp"

namespace plix::l10n {
namespace {

using plix::testing::LogCapture;

// One catalogue text and its outcome. The expected and absent keys are checked for failing texts
// too, which is how a case shows where loading stopped.
struct BundleCase {
  std::string label;
  std::string text;
  std::string error;  // "" for success
  std::map<std::string, std::string> expected;  // key -> text that must be loaded
  std::vector<std::string> absent;              // keys that must not be loaded
};

class AddBundleTest : public ::testing::TestWithParam<BundleCase> {};

TEST_P(AddBundleTest, LoadsOrStops) {
  const auto& c = GetParam();
  auto factory = NewMessageFactoryWithSettings();
  std::istringstream text(c.text);
  LogCapture capture;
  auto result = factory->AddBundle("en", text);
  const std::string log = capture.Take();
  if (c.error.empty()) {
    // The message after << is evaluated only if the expectation fails, so error() is not called on
    // a successful result.
    EXPECT_TRUE(result.has_value()) << result.error().Text();
  } else {
    // Has to end the test on an unexpected success, because the next line calls error(), which is
    // valid only on a failed result.
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().Text(), c.error);
    EXPECT_NE(log.find(c.error), std::string::npos) << log;
  }
  const auto& catalog = factory->Catalog();
  for (const auto& [key, value] : c.expected) EXPECT_EQ(catalog.Lookup(English(), key), value) << key;
  for (const auto& key : c.absent) EXPECT_EQ(catalog.Lookup(English(), key), std::nullopt) << key;
  // The unknown-key entry is there whether or not loading stopped early.
  EXPECT_EQ(catalog.Lookup(English(), "messageformatter.invalid.message.id"), "Unknown message ID %s requested");
}

// In "EmptyTextStops" the text of b trims to nothing, so a is kept, b is refused and c is never
// reached. A line without "=" is taken as a key with no text and gets the same message. "k = x =
// y" splits once, into k and "x = y". The overlong line has 70000 characters of text against a
// limit of 65536 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddBundleTest,
    ::testing::Values(
        BundleCase{"SpacesAroundEqualsDoNotMatter", "a=one\n  b   =   two  \n", "", {{"a", "one"}, {"b", "two"}}, {}},
        BundleCase{"CommentsAndBlankLinesSkipped", "# a=no\n\n   \nc = yes\n", "", {{"c", "yes"}}, {"# a"}},
        BundleCase{"OnlyTheFirstEqualsSplits", "k = x = y\n", "", {{"k", "x = y"}}, {}},
        BundleCase{"LaterLineReplaces", "k = first\nk = second\n", "", {{"k", "second"}}, {}},
        BundleCase{"CarriageReturnsAreTrimmed", "k = v\r\n", "", {{"k", "v"}}, {}},
        BundleCase{"EmptyTextStops",
                   "a = 1\nb =   \nc = 3\n",
                   "No value for key: b in catalog file",
                   {{"a", "1"}},
                   {"b", "c"}},
        BundleCase{"LineWithoutEqualsStops",
                   "a = 1\nlonely\nc = 3\n",
                   "No value for key: lonely in catalog file",
                   {{"a", "1"}},
                   {"c"}},
        BundleCase{"EmptyKeyStops", "= orphan\nc = 3\n", "No key for value: orphan in catalog file", {}, {"c"}},
        BundleCase{"OverlongLineStops",
                   "a = 1\nb = " + std::string(70000, 'x') + "\nc = 3\n",
                   "catalog line too long: more than 65536 bytes",
                   {{"a", "1"}},
                   {"b", "c"}}),
    [](const auto& instance) { return instance.param.label; });

// The text itself is well formed, so the failure comes from the tag alone, and the catalogue must
// not gain a language from it.
TEST(AddBundleTest, BadLanguageTagIsLoggedAndReturned) {
  auto factory = NewMessageFactoryWithSettings();
  std::istringstream text("a = 1\n");
  LogCapture capture;
  auto result = factory->AddBundle("not a tag!", text);
  const std::string log = capture.Take();
  ASSERT_FALSE(result.has_value());
  EXPECT_NE(log.find(result.error().Text()), std::string::npos);
  EXPECT_TRUE(factory->Catalog().Languages().empty());
}

TEST(AddBundlesTest, LoadsFilesAndReportsOneThatCannotBeOpened) {
  const std::string path = ::testing::TempDir() + "/catalog_de.properties";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before AddBundles reads it.
  std::ofstream(path) << "greeting = Hallo\n";
  auto factory = NewMessageFactoryWithSettings();
  ASSERT_TRUE(factory->AddBundles({{"de", path}}).has_value());
  EXPECT_EQ(factory->Catalog().Lookup(*LanguageTag::Parse("de"), "greeting"), "Hallo");

  LogCapture capture;
  auto missing = factory->AddBundles({{"fr", ::testing::TempDir() + "/no_such_catalog"}});
  const std::string log = capture.Take();
  ASSERT_FALSE(missing.has_value());
  EXPECT_NE(log.find(missing.error().Text()), std::string::npos);
  std::remove(path.c_str());
}

TEST(AddMessagesTest, StoresWhatTheProviderGivesPerLanguage) {
  auto factory = NewMessageFactoryWithSettings();
  // The provider is called with the parsed tag and can answer differently for each language.
  // Placeholders such as {name} are stored as they are; Lookup returns them unfilled.
  auto added = factory->AddMessages({"en", "de"}, [](const LanguageTag& tag) {
    return std::map<std::string, std::string>{{"hello", tag.String() == "de" ? "Hallo {name}" : "Hello {name}"}};
  });
  ASSERT_TRUE(added.has_value());
  EXPECT_EQ(factory->Catalog().Languages().size(), 2u);
  EXPECT_EQ(factory->Catalog().Lookup(*LanguageTag::Parse("de"), "hello"), "Hallo {name}");
  // A malformed tag makes the call fail even though the provider has nothing to add.
  EXPECT_FALSE(factory->AddMessages({"??"}, [](const LanguageTag&) { return std::map<std::string, std::string>{}; })
                   .has_value());
}

}  // namespace
}  // namespace plix::l10n
