#pragma once

// The message catalogue: per language, message key -> message text. A key
// missing in a language is looked up in the fallback language (English).

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/l10n/language_tag.hpp"

namespace plix::l10n {

class MessageCatalog {
 public:
  explicit MessageCatalog(LanguageTag fallback) : fallback_(std::move(fallback)) {}

  // Stores key -> text for the language; a later text replaces an earlier one.
  void Set(const LanguageTag& language, const std::string& key, const std::string& text);

  // The languages in the order they were first given.
  std::vector<LanguageTag> Languages() const;
  bool HasLanguage(const LanguageTag& language) const;
  const LanguageTag& Fallback() const { return fallback_; }

  // The text of key in the language, else in the fallback language.
  std::optional<std::string> Lookup(const LanguageTag& language, std::string_view key) const;

 private:
  const std::map<std::string, std::string, std::less<>>* Messages(const LanguageTag& language) const;

  LanguageTag fallback_;
  std::vector<std::pair<LanguageTag, std::map<std::string, std::string, std::less<>>>> languages_;
};

// Key of the catalogue's own entry for unknown keys; AddBundle stores it.
inline constexpr std::string_view kInvalidMessageIdKey = "messageformatter.invalid.message.id";
inline constexpr std::string_view kInvalidMessageIdText = "Unknown message ID %s requested";

}  // namespace plix::l10n
