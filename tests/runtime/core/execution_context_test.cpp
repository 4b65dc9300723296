/*
 * Checks how an execution context holds its application and security contexts and how a message
 * formatter is chosen from the application context's properties. Language, format locale and time
 * zone come from those properties; without them the factory's own defaults apply.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "runtime/core/execution_context.hpp"
#include "runtime/l10n/message_factory.hpp"

namespace plix::core {
namespace {

std::unique_ptr<l10n::MessageFactory> FactoryWithEnglish() {
  auto factory = l10n::NewMessageFactoryWithSettings();
  // EXPECT is used because ASSERT needs a function returning void. The loader ignores the language
  // and gives the same texts for both.
  EXPECT_TRUE(factory->AddMessages(
      {"en", "de"}, [](const l10n::LanguageTag&) { return std::map<std::string, std::string>{{"k", "v"}}; }));
  return factory;
}

TEST(ExecutionContextTest, MissingApplicationContextIsReplacedByAnEmptyOne) {
  auto context = NewExecutionContext(nullptr, nullptr);
  ASSERT_NE(context->ApplicationContext(), nullptr);
  EXPECT_TRUE(context->ApplicationContext()->GetAllProperties().empty());
  EXPECT_EQ(context->SecurityContext(), nullptr);

  auto security = security::NewOauthSecurityContext("t");
  context->SetSecurityContext(security);
  EXPECT_EQ(context->SecurityContext(), security);
}

TEST(ExecutionContextTest, FormatterFollowsTheApplicationContextProperties) {
  auto factory = FactoryWithEnglish();
  // The factory knows "en" and "de" but not "de-CH", so the request falls back to "de".
  auto app =
      NewApplicationContext({{"accept-language", "de-CH"}, {"format-locale", "de"}, {"timezone", "Europe/Zurich"}});
  auto formatter = NewExecutionContext(app, nullptr)->GetMessageFormatter(*factory);
  // The streamed text is evaluated only on failure, so error() is not called on a formatter that
  // exists.
  ASSERT_TRUE(formatter.has_value()) << formatter.error().Text();
  EXPECT_EQ(formatter->AcceptLocale().String(), "de");
  EXPECT_EQ(formatter->TimeZoneName(), "Europe/Zurich");
}

TEST(ExecutionContextTest, WithoutAnyContextTheFactoryDefaultIsUsed) {
  // No messages are added, so what the formatter reports can come only from these two settings.
  auto factory = l10n::NewMessageFactoryWithSettings(std::string("MED_TIME"), 4);
  auto formatter = GetMessageFormatter(nullptr, *factory);
  ASSERT_TRUE(formatter.has_value());
  EXPECT_EQ(formatter->DateTimeFormat(), "MED_TIME");
  EXPECT_EQ(formatter->FloatPrecision(), 4);

  // A context whose application context was taken away behaves the same,
  // even with a factory that could not make a localised formatter.
  ExecutionContext bare(nullptr, nullptr);
  EXPECT_TRUE(bare.GetMessageFormatter(*factory).has_value());
}

TEST(ExecutionContextTest, UnknownTimeZoneIsReported) {
  auto factory = FactoryWithEnglish();
  // A zone name that does not exist is an error; the formatter does not fall back to a default
  // zone.
  auto app = NewApplicationContext({{"timezone", "Mars/Olympus"}});
  EXPECT_FALSE(NewExecutionContext(app, nullptr)->GetMessageFormatter(*factory).has_value());
}

TEST(ApplicationContextTest, PropertiesAreNullableTexts) {
  // A property can hold text, be present but null, or be absent. GetProperty gives nullopt for the
  // last two, so only HasProperty tells them apart.
  auto context = NewApplicationContext({{"a", "1"}, {"n", std::nullopt}});
  EXPECT_EQ(context->GetProperty("a"), "1");
  EXPECT_TRUE(context->HasProperty("n"));
  EXPECT_EQ(context->GetProperty("n"), std::nullopt);
  EXPECT_FALSE(context->HasProperty("never"));
  EXPECT_EQ(context->GetProperty("never"), std::nullopt);
  context->SetProperty("a", "2");
  EXPECT_EQ(context->GetProperty("a"), "2");
  // A null property is written as JSON null and not left out; nlohmann's default object sorts its
  // keys, so the text is stable.
  EXPECT_EQ(context->ToJson().dump(), R"({"a":"2","n":null})");
}

}  // namespace
}  // namespace plix::core
