// The provider's own log lines: standard error, one whole line per call,
// prefixed by the local date and time ("2025/01/31 10:00:00 [DEBUG] ...").
// The host collects the plugin's standard error into its log. A level word,
// when a line has one, is part of the text the caller writes.
#pragma once

#include <string_view>

#include "runtime/log/logger.hpp"

namespace qel {

// The provider's line logger, apart from the runtime's own one (same form).
plix::log::Logger& providerLog();

// A progress line of a long wait, "[INFO] <text>", in one write. The host
// takes a line's level from a level word at its very start (and stamps the
// time itself), so these lines carry no date: that way `TF_LOG=INFO` shows
// them while the host itself only prints "Still creating...".
void providerProgressLine(std::string_view text);

}  // namespace qel
