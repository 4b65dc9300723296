/*
 * Stores message texts per language in a small list searched linearly, which preserves the order
 * in which languages arrived. A language exists only once Set has stored a text for it.
 */
#include "runtime/l10n/message_catalog.hpp"

namespace plix::l10n {

void MessageCatalog::Set(const LanguageTag& language, const std::string& key, const std::string& text) {
  for (auto& [tag, messages] : languages_) {
    if (tag == language) {
      messages[key] = text;
      return;
    }
  }
  languages_.emplace_back(language, std::map<std::string, std::string, std::less<>>{{key, text}});
}

std::vector<LanguageTag> MessageCatalog::Languages() const {
  std::vector<LanguageTag> tags;
  for (const auto& entry : languages_) tags.push_back(entry.first);
  return tags;
}

bool MessageCatalog::HasLanguage(const LanguageTag& language) const { return Messages(language) != nullptr; }

// The pointer leads into languages_, so it must not be kept across a Set, which may add a language
// and move the entries.
const std::map<std::string, std::string, std::less<>>* MessageCatalog::Messages(const LanguageTag& language) const {
  for (const auto& [tag, messages] : languages_) {
    if (tag == language) return &messages;
  }
  return nullptr;
}

std::optional<std::string> MessageCatalog::Lookup(const LanguageTag& language, std::string_view key) const {
  // The requested language goes first. One that is not in the catalogue is simply passed over in
  // favour of the fallback.
  for (const LanguageTag* tag : {&language, &fallback_}) {
    if (const auto* messages = Messages(*tag)) {
      if (auto it = messages->find(key); it != messages->end()) return it->second;
    }
  }
  return std::nullopt;
}

}  // namespace plix::l10n
