#pragma once

// BCP 47 language tags, parsed for well-formedness and kept in canonical
// case (language lower, script title, region upper), plus the matching of a
// requested language list against the languages a catalogue supports.

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/l10n/plain_error.hpp"

namespace plix::l10n {

class LanguageTag {
 public:
  static std::expected<LanguageTag, PlainError> Parse(std::string_view text);

  const std::string& Language() const { return language_; }
  const std::string& Script() const { return script_; }
  const std::string& Region() const { return region_; }
  // The canonical text form, such as "en", "de-CH" or "zh-Hant-TW".
  const std::string& String() const { return text_; }

  bool operator==(const LanguageTag& other) const { return text_ == other.text_; }

 private:
  std::string language_;
  std::string script_;
  std::string region_;
  std::string text_;
};

// The catalogue's default language.
const LanguageTag& English();

// Picks the supported language that best fits an Accept-Language style list
// ("de-CH, fr;q=0.8, en;q=0.5"; a single tag is a list of one). Requested
// tags are tried by descending weight; a supported tag equal to the request
// wins, then one with the same language and script or region, then one with
// the same language. No match (or nothing parsable): nullopt.
std::optional<LanguageTag> BestLanguageMatch(std::span<const LanguageTag> supported, std::string_view requested);

}  // namespace plix::l10n
