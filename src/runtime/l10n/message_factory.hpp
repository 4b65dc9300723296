#pragma once

// Holds the message catalogue and makes formatters over it.

#include <expected>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/l10n/message_catalog.hpp"
#include "runtime/l10n/message_formatter.hpp"
#include "runtime/l10n/plain_error.hpp"

namespace plix::l10n {

using MessageProvider = std::function<std::map<std::string, std::string>(const LanguageTag&)>;

class MessageFactory {
 public:
  // An empty catalogue with English as fallback, and a default formatter
  // without locales or zone using the given date-time format and precision.
  MessageFactory(std::optional<std::string> dateTimeFormat, std::optional<int> precision);

  // Loads catalogue text in key=value lines for a BCP 47 language tag.
  std::expected<void, PlainError> AddBundle(std::string_view languageTag, std::istream& text);
  // Loads each file of the map (language tag -> path); stops at the first failure.
  std::expected<void, PlainError> AddBundles(const std::map<std::string, std::string>& files);
  // Stores every pair the provider gives for each language.
  std::expected<void, PlainError> AddMessages(const std::vector<std::string>& languageTags,
                                              const MessageProvider& provider);

  const MessageCatalog& Catalog() const { return *catalog_; }
  const MessageFormatter& GetDefaultFormatter() const { return defaultFormatter_; }
  const std::optional<std::string>& DateTimeFormat() const { return dateTimeFormat_; }
  std::optional<int> Precision() const { return precision_; }

  // A formatter for an accept-language list, a format locale and an IANA
  // time zone name, each optional. Fails when the catalogue has no English
  // messages or the time zone cannot be loaded.
  std::expected<MessageFormatter, PlainError> GetFormatterForLocalizationParams(
      const std::optional<std::string>& acceptLanguage, const std::optional<std::string>& formatLocale,
      const std::optional<std::string>& timeZone) const;

 private:
  std::shared_ptr<MessageCatalog> catalog_;
  std::optional<std::string> dateTimeFormat_;
  std::optional<int> precision_;
  MessageFormatter defaultFormatter_;
};

std::unique_ptr<MessageFactory> NewMessageFactoryWithSettings(std::optional<std::string> dateTimeFormat = std::nullopt,
                                                              std::optional<int> precision = std::nullopt);

}  // namespace plix::l10n
