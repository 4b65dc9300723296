// Durations written the way the host's users write them ("45m", "1h30m",
// "1.5h", "300ms"), with the host language's error texts.
#pragma once

#include <chrono>
#include <expected>
#include <string>
#include <string_view>

namespace tfplugin::internal {

// Whole milliseconds (finer parts are dropped).
std::expected<std::chrono::milliseconds, std::string> ParseGoDuration(std::string_view text);

}  // namespace tfplugin::internal
