#pragma once

// The runtime's English message catalogue, as key=value text.

#include <string_view>

namespace plix::l10n {

std::string_view RuntimeMessagesEnglish();

}  // namespace plix::l10n
