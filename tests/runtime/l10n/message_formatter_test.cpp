#include <gtest/gtest.h>

#include <date/date.h>

#include "runtime/l10n/message_factory.hpp"
#include "runtime/support/log_capture.hpp"

namespace plix::l10n {
namespace {

using plix::testing::LogCapture;

// A catalogue in English, German and Swiss French.
std::unique_ptr<MessageFactory> Factory(std::optional<std::string> dateTimeFormat = std::nullopt,
                                        std::optional<int> precision = std::nullopt) {
  auto factory = NewMessageFactoryWithSettings(std::move(dateTimeFormat), precision);
  auto added = factory->AddMessages({"en", "de", "fr-CH"}, [](const LanguageTag& tag) {
    std::map<std::string, std::string> messages{{"greet", "Hello {name}"}, {"count", "%s has %d items"}};
    if (tag.String() == "de") messages = {{"greet", "Hallo {name}"}};
    if (tag.String() == "fr-CH") messages = {{"greet", "Salut {name}"}};
    return messages;
  });
  EXPECT_TRUE(added.has_value());
  return factory;
}

MessageFormatter FormatterFor(std::optional<std::string> accept, std::optional<std::string> format = std::nullopt,
                              std::optional<std::string> zone = std::nullopt) {
  auto formatter = Factory()->GetFormatterForLocalizationParams(accept, format, zone);
  EXPECT_TRUE(formatter.has_value()) << formatter.error().Text();
  return *formatter;
}

TEST(FormatterLocaleTest, AcceptLanguageIsMatchedAgainstTheCatalogue) {
  struct Case {
    std::optional<std::string> accept;
    std::string locale;
    std::string greeting;
  };
  const Case cases[] = {
      {std::nullopt, "en", "Hello Ann"},
      {"de", "de", "Hallo Ann"},
      {"de-AT", "de", "Hallo Ann"},                     // same language
      {"fr-CH", "fr-CH", "Salut Ann"},                  // exact
      {"fr", "fr-CH", "Salut Ann"},                     // the only French one
      {"it, de;q=0.5", "de", "Hallo Ann"},              // first that matches, by weight
      {"de;q=0.2, fr-CH;q=0.9", "fr-CH", "Salut Ann"},
      {"ja", "en", "Hello Ann"},                        // no match: English
      {"", "en", "Hello Ann"},
  };
  for (const auto& c : cases) {
    const auto formatter = FormatterFor(c.accept);
    EXPECT_EQ(formatter.AcceptLocale().String(), c.locale) << c.accept.value_or("(none)");
    EXPECT_EQ(formatter.GetLocalizedMessage("greet", {{"name", "Ann"}}), c.greeting);
    // The format locale follows the accept locale unless given.
    EXPECT_EQ(formatter.FormatLocale().String(), c.locale);
  }
  EXPECT_EQ(FormatterFor("de", "fr-CH").FormatLocale().String(), "fr-CH");
}

TEST(FormatterLocaleTest, MissingKeysFallBackToEnglish) {
  const auto german = FormatterFor("de");
  EXPECT_EQ(german.GetPositionalArgMessage("count", log::PrintArgs{"list", 3}), "list has 3 items");
  EXPECT_EQ(german.GetLocalizedMessage("nope", {}), "Unknown message ID nope requested");
}

TEST(FormatterCreationTest, CatalogueWithoutEnglishIsRefused) {
  auto factory = NewMessageFactoryWithSettings();
  ASSERT_TRUE(
      factory->AddMessages({"de"}, [](const LanguageTag&) { return std::map<std::string, std::string>{{"k", "v"}}; }));
  LogCapture capture;
  auto formatter = factory->GetFormatterForLocalizationParams("de", std::nullopt, std::nullopt);
  const std::string log = capture.Take();
  ASSERT_FALSE(formatter.has_value());
  EXPECT_EQ(formatter.error().Text(),
            "Invalid catalog state. No english messages available. 'en' catalog should be added because it is the "
            "default language");
  EXPECT_NE(log.find("Supported languages are: [de]"), std::string::npos) << log;
}

TEST(FormatterCreationTest, UnknownTimeZoneIsLoggedAndReturned) {
  auto factory = Factory();
  LogCapture capture;
  auto formatter = factory->GetFormatterForLocalizationParams(std::nullopt, std::nullopt, "Nowhere/Atlantis");
  const std::string log = capture.Take();
  EXPECT_FALSE(formatter.has_value());
  EXPECT_NE(log.find("Error loading time zone from Nowhere/Atlantis"), std::string::npos) << log;
}

TEST(FormatterCreationTest, CreationIsLoggedWithItsSettings) {
  auto factory = Factory(std::string("MED_DATE"), 3);
  LogCapture capture;
  auto formatter = factory->GetFormatterForLocalizationParams("de", std::nullopt, "Europe/Berlin");
  const std::string log = capture.Take();
  ASSERT_TRUE(formatter.has_value());
  EXPECT_NE(log.find("Message formatter created for de, de, Europe/Berlin, 3, MED_DATE"), std::string::npos) << log;
  EXPECT_EQ(formatter->FloatPrecision(), 3);
  EXPECT_EQ(formatter->DateTimeFormat(), "MED_DATE");
}

TEST(FormatFloatTest, FixedPointWithGivenOrDefaultPrecision) {
  const auto formatter = FormatterFor(std::nullopt);
  struct Case {
    double value;
    std::optional<int> precision;
    std::string text;
  };
  const Case cases[] = {
      {3.14159, std::nullopt, "3.14"},      {2.5, 0, "2"},   {1.005, 1, "1.0"}, {-0.125, 2, "-0.12"},
      {1e20, 1, "100000000000000000000.0"}, {7, 3, "7.000"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatter.FormatFloat(c.value, c.precision), c.text) << c.value;
  EXPECT_EQ(Factory(std::nullopt, 4)->GetDefaultFormatter().FormatFloat(1.5), "1.5000");
}

// 2019-07-04 14:30:05 UTC, a Thursday.
DateTime Sample() {
  return date::sys_days{date::year{2019} / 7 / 4} + std::chrono::hours(14) + std::chrono::minutes(30) +
         std::chrono::seconds(5) + std::chrono::milliseconds(250);
}

TEST(FormatDateTimeTest, EveryNamedLayoutInUtc) {
  const auto formatter = FormatterFor(std::nullopt);
  const std::pair<std::string, std::string> cases[] = {
      {"SHORT_DATE", "2019-07-04"},
      {"MED_DATE", "2019 Jul 04"},
      {"LONG_DATE", "2019 Jul 04"},
      {"FULL_DATE", "2019 Jul 04, Thu"},
      {"SHORT_TIME", "14:30"},
      {"MED_TIME", "14:30:05"},
      {"LONG_TIME", "14:30:05 UTC"},
      {"FULL_TIME", "14:30:05 UTC"},
      {"SHORT_DATE_TIME", "2019-07-04 14:30"},
      {"MED_DATE_TIME", "2019 Jul 04 14:30:05"},
      {"LONG_DATE_TIME", "2019 Jul 04 14:30:05 UTC"},
      {"FULL_DATE_TIME", "2019 Jul 04, Thu 14:30:05 UTC"},
      {"NO_SUCH_FORMAT", ""},
  };
  for (const auto& [name, text] : cases) EXPECT_EQ(formatter.FormatDateTime(Sample(), name), text) << name;
  EXPECT_EQ(formatter.FormatDateTime(Sample()), "2019-07-04 14:30");  // the formatter's own format
}

TEST(FormatDateTimeTest, RenderedInTheFormattersTimeZone) {
  const auto newYork = FormatterFor(std::nullopt, std::nullopt, "America/New_York");
  EXPECT_EQ(newYork.FormatDateTime(Sample(), "FULL_DATE_TIME"), "2019 Jul 04, Thu 10:30:05 EDT");
  const auto tokyo = FormatterFor(std::nullopt, std::nullopt, "Asia/Tokyo");
  EXPECT_EQ(tokyo.FormatDateTime(Sample(), "LONG_DATE_TIME"), "2019 Jul 04 23:30:05 JST");
  EXPECT_EQ(FormatterFor(std::nullopt, std::nullopt, "UTC").TimeZoneName(), "UTC");
}

TEST(FormatInterfaceParamTest, FloatsAndDateTimesUseTheFormatterSettings) {
  const auto formatter = *Factory(std::string("SHORT_DATE"), 1)
                              ->GetFormatterForLocalizationParams(std::nullopt, std::nullopt, std::nullopt);
  const std::pair<InterfaceParam, std::string> cases[] = {
      {2.25, "2.2"},           {1.75f, "1.8"}, {Sample(), "2019-07-04"}, {std::int64_t{42}, "42"},
      {std::string("s"), "s"}, {true, "true"}, {std::uint64_t{7}, "7"},  {std::monostate{}, "<nil>"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(formatter.FormatInterfaceParam(value), text);
}

}  // namespace
}  // namespace plix::l10n
