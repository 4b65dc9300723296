/*
 * Finds the layout of a named date-time format by searching a small fixed table. Names must match
 * exactly, including case, and the views returned point at string literals, so they never dangle.
 */
#include "runtime/l10n/date_time_formats.hpp"

#include <array>
#include <utility>

namespace plix::l10n {

std::optional<std::string_view> DateTimeLayout(std::string_view formatName) {
  // %b and %a are the three-letter English abbreviations; %Z is the zone's.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kLayouts{{
      {"SHORT_DATE", "%Y-%m-%d"},
      {"MED_DATE", "%Y %b %d"},
      {"LONG_DATE", "%Y %b %d"},
      {"FULL_DATE", "%Y %b %d, %a"},
      {"SHORT_TIME", "%H:%M"},
      {"MED_TIME", "%H:%M:%S"},
      {"LONG_TIME", "%H:%M:%S %Z"},
      {"FULL_TIME", "%H:%M:%S %Z"},
      {"SHORT_DATE_TIME", "%Y-%m-%d %H:%M"},
      {"MED_DATE_TIME", "%Y %b %d %H:%M:%S"},
      {"LONG_DATE_TIME", "%Y %b %d %H:%M:%S %Z"},
      {"FULL_DATE_TIME", "%Y %b %d, %a %H:%M:%S %Z"},
  }};
  for (const auto& [name, layout] : kLayouts) {
    if (name == formatName) return layout;
  }
  // An unknown name is left to the caller to handle; FormatDateTime turns it into an empty string.
  return std::nullopt;
}

}  // namespace plix::l10n
