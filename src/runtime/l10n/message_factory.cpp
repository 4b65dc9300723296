/*
 * Fills one shared catalogue from streams, files or a provider function, and builds formatters
 * that read from it. Language tags are parsed before anything is stored, and failures are both
 * logged and returned. Loading is not transactional: what was stored before a failure stays.
 * English messages must be loaded before a formatter is requested through
 * GetFormatterForLocalizationParams.
 */
#include "runtime/l10n/message_factory.hpp"

#include <fstream>

#include "runtime/l10n/catalog_text_reader.hpp"
#include "runtime/log/logger.hpp"

namespace plix::l10n {

namespace {

std::expected<LanguageTag, PlainError> ParseLogged(std::string_view languageTag) {
  auto tag = LanguageTag::Parse(languageTag);
  if (!tag) log::RuntimeLogger().Error(tag.error().Text());
  return tag;
}

}  // namespace

// defaultFormatter_ is built from the other members, so it must stay declared after them. It is
// given the catalogue while that is still empty, but shares it, so messages added later are found.
MessageFactory::MessageFactory(std::optional<std::string> dateTimeFormat, std::optional<int> precision)
    : catalog_(std::make_shared<MessageCatalog>(English())),
      dateTimeFormat_(std::move(dateTimeFormat)),
      precision_(precision),
      defaultFormatter_(
          MessageFormatter::New(std::nullopt, std::nullopt, std::nullopt, catalog_, dateTimeFormat_, precision_)) {}

std::expected<void, PlainError> MessageFactory::AddBundle(std::string_view languageTag, std::istream& text) {
  auto tag = ParseLogged(languageTag);
  if (!tag) return std::unexpected(tag.error());
  auto read =
      ReadCatalogText(text, [&](const std::string& key, const std::string& value) { catalog_->Set(*tag, key, value); });
  // The entry for unknown keys is stored even when reading stopped early.
  catalog_->Set(*tag, std::string(kInvalidMessageIdKey), std::string(kInvalidMessageIdText));
  if (!read) log::RuntimeLogger().Error(read.error().Text());
  return read;
}

std::expected<void, PlainError> MessageFactory::AddBundles(const std::map<std::string, std::string>& files) {
  // Files are loaded in the map's order, sorted by tag: when "de" fails, "en" is not tried.
  for (const auto& [languageTag, path] : files) {
    std::ifstream file(path);
    if (!file) {
      PlainError error("open " + path + ": cannot open catalog file");
      log::RuntimeLogger().Error(error.Text());
      return std::unexpected(error);
    }
    // AddBundle logs its own failures.
    if (auto loaded = AddBundle(languageTag, file); !loaded) return loaded;
  }
  return {};
}

std::expected<void, PlainError> MessageFactory::AddMessages(const std::vector<std::string>& languageTags,
                                                            const MessageProvider& provider) {
  for (const auto& languageTag : languageTags) {
    auto tag = ParseLogged(languageTag);
    if (!tag) return std::unexpected(tag.error());
    // A provider that returns no pairs leaves the language out of the catalogue. AddBundle
    // differs, since it stores at least the entry for unknown keys.
    for (const auto& [key, text] : provider(*tag)) catalog_->Set(*tag, key, text);
  }
  return {};
}

std::expected<MessageFormatter, PlainError> MessageFactory::GetFormatterForLocalizationParams(
    const std::optional<std::string>& acceptLanguage, const std::optional<std::string>& formatLocale,
    const std::optional<std::string>& timeZone) const {
  const auto languages = catalog_->Languages();
  std::string names;
  for (const auto& tag : languages) names += (names.empty() ? "" : " ") + tag.String();
  log::RuntimeLogger().Info("Supported languages are: ", "[" + names + "]");
  // The test is for the exact tag "en"; a catalogue holding only "en-US" fails it.
  if (!catalog_->HasLanguage(English())) {
    PlainError error(
        "Invalid catalog state. No english messages available. 'en' catalog should be added because it is the "
        "default language");
    log::RuntimeLogger().Error(error.Text());
    return std::unexpected(error);
  }
  std::optional<LanguageTag> accept;
  // A list that matches nothing gives English, and so does an absent one, through the default in
  // MessageFormatter::New.
  if (acceptLanguage) accept = BestLanguageMatch(languages, *acceptLanguage).value_or(English());
  std::optional<LanguageTag> format;
  // Here absent and unmatched differ: an absent format locale follows the accept language, an
  // unmatched one becomes English. With "de" accepted, that means "de" or "en".
  if (formatLocale) format = BestLanguageMatch(languages, *formatLocale).value_or(English());

  std::optional<TimeZone> zone;
  // An absent or empty name and "UTC" need no zone data: zone stays empty, which the formatter
  // treats as UTC.
  if (timeZone && !timeZone->empty() && *timeZone != "UTC") {
    auto loaded = TimeZone::Load(*timeZone);
    if (!loaded) {
      log::RuntimeLogger().Errorf("Error loading time zone from %s", *timeZone);
      return std::unexpected(PlainError(std::string("unknown time zone ") + *timeZone + ": " + loaded.error()));
    }
    zone = std::move(*loaded);
  }
  return MessageFormatter::New(accept, format, zone, catalog_, dateTimeFormat_, precision_);
}

std::unique_ptr<MessageFactory> NewMessageFactoryWithSettings(std::optional<std::string> dateTimeFormat,
                                                              std::optional<int> precision) {
  return std::make_unique<MessageFactory>(std::move(dateTimeFormat), precision);
}

}  // namespace plix::l10n
