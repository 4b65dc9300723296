#pragma once

// The named date-time layouts of message arguments.

#include <optional>
#include <string_view>

namespace plix::l10n {

inline constexpr std::string_view kDefaultDateTimeFormat = "SHORT_DATE_TIME";

// The strftime-style layout of a format name ("SHORT_DATE", "MED_TIME",
// "FULL_DATE_TIME", ...), or nullopt for a name outside the table.
std::optional<std::string_view> DateTimeLayout(std::string_view formatName);

}  // namespace plix::l10n
