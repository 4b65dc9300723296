// The SDK's log lines on standard error, which the host collects into its
// own log; the level word leads the line so that the host files it right.
#pragma once

#include <string_view>

namespace tfplugin::internal {

enum class LogLevel { Debug, Info, Warn, Error };

void Log(LogLevel level, std::string_view message);

}  // namespace tfplugin::internal
