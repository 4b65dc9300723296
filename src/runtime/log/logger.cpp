/*
 * Writes time-stamped log lines to standard error and works out from two environment variables
 * whether debug lines are wanted. RuntimeLogger reads them once, when its logger is built, so
 * later changes to the environment have no effect on it; SetWritesDebug does. WriteLine ignores
 * the level it is given, because the Logger templates ask Writes before they call it.
 */
#include "runtime/log/logger.hpp"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>

namespace plix::log {

namespace {

bool IsDebugOrFiner(std::string_view level) {
  std::string upper(level);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper == "TRACE" || upper == "DEBUG" || upper == "JSON";
}

}  // namespace

bool HostLogsDebug(const char* providerLevel, const char* level) {
  // An empty provider level counts as unset, but any other value decides alone: "INFO" here with
  // level "TRACE" gives false.
  if (providerLevel && *providerLevel) return IsDebugOrFiner(providerLevel);
  return level && IsDebugOrFiner(level);
}

bool HostLogsDebug() { return HostLogsDebug(std::getenv("TF_LOG_PROVIDER"), std::getenv("TF_LOG")); }

void DefaultLogger::WriteLine(Level, std::string_view text) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char prefix[32];
  const std::size_t n = std::strftime(prefix, sizeof prefix, "%Y/%m/%d %H:%M:%S ", &local);
  std::string line(prefix, n);
  line.append(text);
  // The prefix ends in a blank, so back() has a character to read even when text is empty.
  if (line.back() != '\n') line += '\n';
  // One write per line keeps concurrent lines whole; retry short writes.
  const char* data = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    const ssize_t written = ::write(STDERR_FILENO, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
}

std::unique_ptr<Logger> NewDefaultLogger() { return std::make_unique<DefaultLogger>(); }

DefaultLogger& RuntimeLogger() {
  static DefaultLogger logger;
  return logger;
}

}  // namespace plix::log
