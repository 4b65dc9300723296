/*
 * Parses language tags into canonical form and matches a weighted request list against supported
 * tags. Parse splits the text into subtags and consumes them strictly left to right, collecting
 * the normalised pieces from which the canonical text is joined. Equality compares that text
 * alone, so matching does not depend on the case or separators of the input. BestLanguageMatch
 * runs each requested entry through Parse and drops those that fail.
 */
#include "runtime/l10n/language_tag.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace plix::l10n {

namespace {

// The cast matters: the <cctype> functions are undefined for negative char values. An empty view
// passes, so Parse checks the size of a subtag first.
bool AllOf(std::string_view s, int (*pred)(int)) {
  return std::all_of(s.begin(), s.end(), [pred](char c) { return pred(static_cast<unsigned char>(c)) != 0; });
}
bool IsAlpha(std::string_view s) { return AllOf(s, std::isalpha); }
bool IsDigit(std::string_view s) { return AllOf(s, std::isdigit); }
bool IsAlnum(std::string_view s) { return AllOf(s, std::isalnum); }

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}
std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Empty subtags are kept, so "en--US" yields "en", "" and "US" and Parse can refuse it. The loop
// runs one step past the end to push the last subtag.
std::vector<std::string_view> SplitSubtags(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '-' || text[i] == '_') {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

}  // namespace

std::expected<LanguageTag, PlainError> LanguageTag::Parse(std::string_view text) {
  const PlainError malformed("language: tag is not well-formed: \"" + std::string(text) + "\"");
  const auto parts = SplitSubtags(text);
  std::size_t i = 0;
  // Tests the subtag at the current i, including whether there is one. It has to come first in
  // each condition below, because it guards the parts[i] that follows.
  auto sized = [&](std::size_t lo, std::size_t hi) {
    return i < parts.size() && parts[i].size() >= lo && parts[i].size() <= hi;
  };
  LanguageTag tag;
  std::vector<std::string> pieces;

  // language, with up to three extended language subtags after a short one
  if (!sized(2, 8) || !IsAlpha(parts[i])) return std::unexpected(malformed);
  tag.language_ = Lower(parts[i]);
  pieces.push_back(tag.language_);
  const bool shortLanguage = parts[i].size() <= 3;
  ++i;
  // These subtags go into the text only: "zh-yue" has Language() "zh" and String() "zh-yue".
  for (int ext = 0; shortLanguage && ext < 3 && sized(3, 3) && IsAlpha(parts[i]); ++ext, ++i) {
    pieces.push_back(Lower(parts[i]));
  }
  if (sized(4, 4) && IsAlpha(parts[i])) {
    tag.script_ = Upper(parts[i].substr(0, 1)) + Lower(parts[i].substr(1));
    pieces.push_back(tag.script_);
    ++i;
  }
  // Two letters or three digits: "us" becomes "US", "419" stays as it is.
  if ((sized(2, 2) && IsAlpha(parts[i])) || (sized(3, 3) && IsDigit(parts[i]))) {
    tag.region_ = Upper(parts[i]);
    pieces.push_back(tag.region_);
    ++i;
  }
  // variants: 5-8 alphanumerics, or a digit and three alphanumerics
  while ((sized(5, 8) && IsAlnum(parts[i])) ||
         (sized(4, 4) && std::isdigit(static_cast<unsigned char>(parts[i][0])) && IsAlnum(parts[i]))) {
    pieces.push_back(Lower(parts[i++]));
  }
  // extensions (singleton + subtags of 2-8) and a final private-use part
  while (i < parts.size()) {
    // Whatever fitted none of the earlier positions must start an extension here. In
    // "en-abcd-wxyz" the script slot is taken by "abcd", so "wxyz" arrives here and the tag is
    // refused.
    if (parts[i].size() != 1 || !IsAlnum(parts[i])) return std::unexpected(malformed);
    const bool privateUse = Lower(parts[i]) == "x";
    pieces.push_back(Lower(parts[i++]));
    // In an ordinary extension a one-character subtag starts the next extension; after "x" it is
    // part of the private use. So "en-a-bb-x-y" has the extension "a-bb" and the private part
    // "x-y".
    const std::size_t minLength = privateUse ? 1 : 2;
    std::size_t count = 0;
    while (sized(minLength, 8) && IsAlnum(parts[i]) && (privateUse || parts[i].size() > 1)) {
      pieces.push_back(Lower(parts[i++]));
      ++count;
    }
    // A singleton with nothing valid after it, as in "en-a", is malformed.
    if (count == 0) return std::unexpected(malformed);
    if (privateUse && i < parts.size()) return std::unexpected(malformed);
  }
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    if (k > 0) tag.text_ += '-';
    tag.text_ += pieces[k];
  }
  return tag;
}

// Dereferencing the result unchecked relies on "en" being well-formed. The tag is built once, on
// first use.
const LanguageTag& English() {
  static const LanguageTag english = *LanguageTag::Parse("en");
  return english;
}

std::optional<LanguageTag> BestLanguageMatch(std::span<const LanguageTag> supported, std::string_view requested) {
  struct Wanted {
    LanguageTag tag;
    double weight;
  };
  std::vector<Wanted> wanted;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= requested.size(); ++i) {
    if (i != requested.size() && requested[i] != ',') continue;
    std::string_view entry = Trim(requested.substr(start, i - start));
    start = i + 1;
    double weight = 1.0;
    if (const auto semi = entry.find(';'); semi != std::string_view::npos) {
      std::string_view param = Trim(entry.substr(semi + 1));
      entry = Trim(entry.substr(0, semi));
      // An unreadable number makes strtod return 0, which drops the entry just as "q=0" does. Any
      // other parameter leaves the weight at 1.
      if (param.starts_with("q=")) weight = std::strtod(std::string(param.substr(2)).c_str(), nullptr);
    }
    if (weight <= 0) continue;
    if (auto tag = LanguageTag::Parse(entry)) wanted.push_back({*tag, weight});
  }
  // The sort must be stable: entries of equal weight keep the order of the request.
  std::stable_sort(wanted.begin(), wanted.end(), [](const Wanted& a, const Wanted& b) { return a.weight > b.weight; });

  // A looser match for a heavier entry beats an exact match for a lighter one. With "en" and "de"
  // supported, "de-CH, en;q=0.5" gives "de".
  for (const auto& w : wanted) {
    const LanguageTag* closer = nullptr;        // same language and script or region
    const LanguageTag* bare = nullptr;          // the bare language, "de" for "de-CH"
    const LanguageTag* sameLanguage = nullptr;  // any tag of the language
    // The whole list is scanned before a looser match is used, since an equal tag may come later.
    // Each pointer keeps its first hit, so the order of supported decides ties.
    for (const auto& s : supported) {
      if (s == w.tag) return s;
      if (s.Language() != w.tag.Language()) continue;
      const bool scriptFits = !s.Script().empty() && s.Script() == w.tag.Script();
      const bool regionFits = !s.Region().empty() && s.Region() == w.tag.Region();
      if (!closer && (scriptFits || regionFits)) closer = &s;
      if (!bare && s.Script().empty() && s.Region().empty()) bare = &s;
      if (!sameLanguage) sameLanguage = &s;
    }
    if (closer) return *closer;
    if (bare) return *bare;
    if (sameLanguage) return *sameLanguage;
  }
  return std::nullopt;
}

}  // namespace plix::l10n
