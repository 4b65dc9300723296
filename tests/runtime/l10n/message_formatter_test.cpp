/*
 * Covers the path from a message catalogue to formatted text: a factory is filled, it creates a
 * formatter for a requested language, format locale and time zone, and the formatter renders
 * messages, floats and times. The later tests go below that, to the POSIX rules which give a
 * zone's offset at an instant and to the zoneinfo files such rules are read from. Times are fixed
 * instants, so results do not depend on the clock. The file tests point TZDIR at a directory of
 * their own and restore it afterwards.
 */
#include <gtest/gtest.h>

#include <date/date.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "runtime/l10n/message_factory.hpp"
#include "runtime/l10n/time_zone.hpp"
#include "runtime/support/log_capture.hpp"

namespace plix::l10n {
namespace {

using plix::testing::LogCapture;

// A catalogue in English, German and Swiss French.
std::unique_ptr<MessageFactory> Factory(std::optional<std::string> dateTimeFormat = std::nullopt,
                                        std::optional<int> precision = std::nullopt) {
  // Both settings may be left unset, in which case the factory's own defaults apply; some tests
  // below rely on those defaults.
  auto factory = NewMessageFactoryWithSettings(std::move(dateTimeFormat), precision);
  auto added = factory->AddMessages({"en", "de", "fr-CH"}, [](const LanguageTag& tag) {
    std::map<std::string, std::string> messages{{"greet", "Hello {name}"}, {"count", "%s has %d items"}};
    // The German and French maps replace the English one entirely, so they have no "count". The
    // fallback test needs that gap.
    if (tag.String() == "de") messages = {{"greet", "Hallo {name}"}};
    if (tag.String() == "fr-CH") messages = {{"greet", "Salut {name}"}};
    return messages;
  });
  EXPECT_TRUE(added.has_value());
  return factory;
}

// Makes a formatter from a new factory and fails the calling test if that is refused.
MessageFormatter FormatterFor(std::optional<std::string> accept, std::optional<std::string> format = std::nullopt,
                              std::optional<std::string> zone = std::nullopt) {
  // The factory is a temporary that is destroyed at the end of this statement, so the formatter
  // has to go on working without it.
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
  // An absent header and an empty one both end at English, as does a language that the catalogue
  // lacks. Weight beats order: in "de;q=0.2, fr-CH;q=0.9" the French entry wins although it comes
  // second.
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
  // An explicit format locale overrides the one taken from the accept locale.
  EXPECT_EQ(FormatterFor("de", "fr-CH").FormatLocale().String(), "fr-CH");
}

// "count" exists only in English, so the German formatter uses that text. A key found in no
// language gives the unknown-ID message with the key filled in, not an error or an empty string.
TEST(FormatterLocaleTest, MissingKeysFallBackToEnglish) {
  const auto german = FormatterFor("de");
  EXPECT_EQ(german.GetPositionalArgMessage("count", log::PrintArgs{"list", 3}), "list has 3 items");
  EXPECT_EQ(german.GetLocalizedMessage("nope", {}), "Unknown message ID nope requested");
}

TEST(FormatterCreationTest, CatalogueWithoutEnglishIsRefused) {
  auto factory = NewMessageFactoryWithSettings();
  // German is both loaded and requested below, so the refusal can only come from the missing
  // English messages.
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
  // Started after the factory is filled, so only what is logged while the formatter is created is
  // searched.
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
  // The order is accept locale, format locale, zone, precision and date format. "de" stands twice
  // because no format locale was given.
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
  // Exact ties go to the even digit: 2.5 with no decimals gives "2", and -0.125 with two gives
  // "-0.12". Large values are written out in full instead of with an exponent. A missing precision
  // means the formatter's own, which is 2 here.
  const Case cases[] = {
      {3.14159, std::nullopt, "3.14"},      {2.5, 0, "2"},   {1.005, 1, "1.0"}, {-0.125, 2, "-0.12"},
      {1e20, 1, "100000000000000000000.0"}, {7, 3, "7.000"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatter.FormatFloat(c.value, c.precision), c.text) << c.value;
  // The factory's precision reaches its default formatter too: 1.5 at four digits.
  EXPECT_EQ(Factory(std::nullopt, 4)->GetDefaultFormatter().FormatFloat(1.5), "1.5000");
}

// 2019-07-04 14:30:05 UTC, a Thursday.
DateTime Sample() {
  // The 250 milliseconds are there to show that the layouts leave out fractions of a second.
  return date::sys_days{date::year{2019} / 7 / 4} + std::chrono::hours(14) + std::chrono::minutes(30) +
         std::chrono::seconds(5) + std::chrono::milliseconds(250);
}

TEST(FormatDateTimeTest, EveryNamedLayoutInUtc) {
  const auto formatter = FormatterFor(std::nullopt);
  // The medium and long dates look the same; the full one adds the weekday. The long and full
  // times add the zone's abbreviation. An unknown layout name gives an empty text, not an error.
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

// 14:30 UTC in July is 10:30 in New York, four hours behind in summer time, and 23:30 in Tokyo,
// nine hours ahead. The abbreviation printed is the one in force at that instant.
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
  // With a precision of 1, 2.25 and 1.75 are exact ties and go to the even digit, giving "2.2" and
  // "1.8". Integers take no notice of the precision, and an empty parameter is shown as "<nil>".
  const std::pair<InterfaceParam, std::string> cases[] = {
      {2.25, "2.2"},           {1.75f, "1.8"}, {Sample(), "2019-07-04"}, {std::int64_t{42}, "42"},
      {std::string("s"), "s"}, {true, "true"}, {std::uint64_t{7}, "7"},  {std::monostate{}, "<nil>"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(formatter.FormatInterfaceParam(value), text);
}

// An instant given as UTC fields.
std::chrono::sys_seconds Utc(int y, unsigned m, unsigned d, int hh, int mm = 0, int ss = 0) {
  // Counts in whole seconds, which lets the rule tests name the last second before a change and
  // the first one after it.
  return std::chrono::sys_days{std::chrono::year{y} / m / d} + std::chrono::hours(hh) + std::chrono::minutes(mm) +
         std::chrono::seconds(ss);
}

TEST(PosixZoneRuleTest, OffsetAndAbbreviationAtInstants) {
  struct Case {
    std::string rule;
    std::chrono::sys_seconds instant;
    int offsetSeconds;
    std::string abbreviation;
  };
  // Offsets in a POSIX rule count westwards, so "EST5" is five hours behind UTC and "JST-9" nine
  // ahead, the opposite sign of offsetSeconds. "M3.2.0" is the second Sunday of March, and week 5
  // means the last one. A change happens at 02:00 local time unless a "/" gives another hour.
  const std::string newYork = "EST5EDT,M3.2.0,M11.1.0";
  const std::string sydney = "AEST-10AEDT,M10.1.0,M4.1.0/3";
  // In the all-year rule, daylight time starts on day 0 at 00:00 standard time and ends on 31
  // December at 25:00 daylight time. That is 00:00 standard time on 1 January, just when the next
  // period starts, so no gap is left. Angle brackets let a name hold digits and signs and are not
  // part of the abbreviation.
  const Case cases[] = {
      {newYork, Utc(2019, 7, 4, 14), -4 * 3600, "EDT"},
      {newYork, Utc(2019, 1, 15, 12), -5 * 3600, "EST"},
      // 2024-03-10 02:00 EST is 07:00 UTC: the second before and the second of the change.
      {newYork, Utc(2024, 3, 10, 6, 59, 59), -5 * 3600, "EST"},
      {newYork, Utc(2024, 3, 10, 7), -4 * 3600, "EDT"},
      // 2024-11-03 02:00 EDT is 06:00 UTC.
      {newYork, Utc(2024, 11, 3, 5, 59, 59), -4 * 3600, "EDT"},
      {newYork, Utc(2024, 11, 3, 6), -5 * 3600, "EST"},
      // Southern hemisphere: summer time spans the new year.
      {sydney, Utc(2024, 1, 1, 0), 11 * 3600, "AEDT"},
      {sydney, Utc(2024, 7, 1, 0), 10 * 3600, "AEST"},
      {sydney, Utc(2024, 12, 31, 20), 11 * 3600, "AEDT"},
      // Last Sunday of March and October, at 01:00 UTC both times.
      {"CET-1CEST,M3.5.0,M10.5.0/3", Utc(2024, 3, 31, 0, 59, 59), 3600, "CET"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", Utc(2024, 3, 31, 1), 7200, "CEST"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", Utc(2024, 10, 27, 1), 3600, "CET"},
      {"JST-9", Utc(2019, 7, 4, 14), 9 * 3600, "JST"},
      {"<+0330>-3:30", Utc(2024, 5, 1, 0), 3 * 3600 + 1800, "+0330"},
      {"<-03>3", Utc(2024, 5, 1, 0), -3 * 3600, "-03"},
      // Julian day 60 is 1 March also in a leap year; day 59 (zero-based) is 29 February.
      {"XST0XDT,J60,J300", Utc(2024, 2, 29, 12), 0, "XST"},
      {"XST0XDT,J60,J300", Utc(2024, 3, 1, 3), 3600, "XDT"},
      {"XST0XDT,59,300", Utc(2024, 2, 29, 3), 3600, "XDT"},
      // A daylight offset of its own rather than one hour more.
      {"LHST-10:30LHDT-11,M10.1.0,M4.1.0", Utc(2024, 1, 1, 0), 11 * 3600, "LHDT"},
      // Daylight time all year (the TZif extension: hours past 24).
      {"EST5EDT,0/0,J365/25", Utc(2024, 8, 1, 0), -4 * 3600, "EDT"},
  };
  for (const auto& c : cases) {
    const auto rule = PosixZoneRule::Parse(c.rule);
    // Ends the test on a rule that does not parse, since At below needs the parsed rule.
    ASSERT_TRUE(rule.has_value()) << c.rule << ": " << rule.error();
    const auto at = rule->At(c.instant);
    EXPECT_EQ(at.offset.count(), c.offsetSeconds) << c.rule << " at " << date::format("%F %T", c.instant);
    EXPECT_EQ(at.abbreviation, c.abbreviation) << c.rule << " at " << date::format("%F %T", c.instant);
  }
}

TEST(PosixZoneRuleTest, MalformedRulesAreRefused) {
  // The bad rules include a name that is too short ("E5"), a missing offset ("EST"), a start
  // without an end, and month 13, week 6 and weekday 7, which are out of range. J days count from
  // 1, so "J0" is refused. Text left over after a complete rule, an unclosed "<", minute 60 and
  // hour 200 are refused as well.
  for (const std::string rule :
       {"", "E5", "EST", "EST5EDT,M3.2.0", "EST5EDT,M13.2.0,M11.1.0", "EST5EDT,M3.6.0,M11.1.0",
        "EST5EDT,M3.2.7,M11.1.0", "EST5EDT,J0,J100", "EST5EDT,M3.2.0,M11.1.0x", "<+03-3", "EST5:60", "EST200"}) {
    const auto parsed = PosixZoneRule::Parse(rule);
    EXPECT_FALSE(parsed.has_value()) << rule;
  }
}

// A zoneinfo directory of its own, named by TZDIR for the test's duration.
class ZoneDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process ID keeps test processes that run at the same time out of each other's
    // directories.
    dir_ = std::filesystem::temp_directory_path() / ("qel-zoneinfo-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "Test");
    const char* old = std::getenv("TZDIR");
    // Copied before setenv runs, because the pointer from getenv may no longer be valid once the
    // variable is changed.
    if (old) oldTzdir_ = old;
    ::setenv("TZDIR", dir_.c_str(), 1);
  }
  // Puts the environment back as it was. A variable that was not set is removed instead of being
  // set to "", since the two are different states for code that reads it.
  void TearDown() override {
    if (oldTzdir_) {
      ::setenv("TZDIR", oldTzdir_->c_str(), 1);
    } else {
      ::unsetenv("TZDIR");
    }
    std::filesystem::remove_all(dir_);
  }
  // A TZif file of the given version whose data is padding and whose last
  // line is the footer.
  void Write(const std::string& name, char version, const std::string& footer) {
    // Binary mode keeps the bytes as written. The stream closes when the function returns, so the
    // file is complete before a test loads it.
    std::ofstream out(dir_ / name, std::ios::binary);
    // The version is one byte directly after "TZif"; passing '\0' writes a real zero byte there.
    // The padding is given by count because a literal of zero bytes would end at its first one.
    out << "TZif" << version << std::string(50, '\0') << footer;
  }

  std::filesystem::path dir_;
  // Empty if TZDIR was not set before the test; TearDown decides by this.
  std::optional<std::string> oldTzdir_;
};

// The zone keeps the name it was loaded by, while the abbreviation comes from the rule: 4 July
// lies between the March and November changes, so it is "EDT".
TEST_F(ZoneDirectoryTest, ZoneRuleIsTheLastLineOfItsFile) {
  Write("Test/Eastern", '2', "\nEST5EDT,M3.2.0,M11.1.0\n");
  const auto zone = TimeZone::Load("Test/Eastern");
  ASSERT_TRUE(zone.has_value()) << zone.error();
  EXPECT_EQ(zone->Name(), "Test/Eastern");
  EXPECT_EQ(zone->At(Utc(2019, 7, 4, 14)).abbreviation, "EDT");
}

TEST_F(ZoneDirectoryTest, NamesAndFilesWithoutARuleAreRefused) {
  // Refused because of its version byte, although its last line has the form of a rule.
  Write("Test/Old", '\0', "\nEST5\n");
  Write("Test/NoFooter", '2', "\n\n");
  Write("Test/Bad", '3', "\nnot a rule\n");
  std::ofstream(dir_ / "Test" / "Text") << "hello\n";
  // Each text is only a part of the error that must appear, so the cases tell the reasons for
  // refusal apart without fixing the full wording. "Test/" is refused as a name even though SetUp
  // creates that directory.
  const std::pair<std::string, std::string> cases[] = {
      {"Test/Old", "version 1"},
      {"Test/NoFooter", "empty rule"},
      {"Test/Bad", "is not a POSIX TZ rule"},
      {"Test/Text", "not a zoneinfo file"},
      {"Test/Missing", "no zoneinfo file"},
      // Names that would lead out of the directory are not looked up at all.
      {"../etc/passwd", "is not a time zone name"},
      {"Test/../../x", "is not a time zone name"},
      {"/etc/passwd", "is not a time zone name"},
      {"Test/", "is not a time zone name"},
      {"Test/a b", "is not a time zone name"},
  };
  for (const auto& [name, text] : cases) {
    const auto zone = TimeZone::Load(name);
    ASSERT_FALSE(zone.has_value()) << name;
    EXPECT_NE(zone.error().find(text), std::string::npos) << name << ": " << zone.error();
  }
}

}  // namespace
}  // namespace plix::l10n
