/*
 * Builds each message into one complete line, then writes it to standard error under a lock all
 * callers share.
 */
#include "tfplugin/internal/log.hpp"

#include <cstdio>
#include <mutex>
#include <string>

namespace tfplugin::internal {

namespace {

const char* LevelWord(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "[DEBUG]";
    case LogLevel::Info: return "[INFO]";
    case LogLevel::Warn: return "[WARN]";
    case LogLevel::Error: return "[ERROR]";
  }
  // Reached only by a value outside the enumerators.
  return "[INFO]";
}

}  // namespace

void Log(LogLevel level, std::string_view message) {
  static std::mutex mu;
  std::string line = std::string(LevelWord(level)) + " tfplugin: " + std::string(message) + "\n";
  // Taken after the line is built, so threads wait only for the write and flush.
  std::lock_guard lock(mu);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace tfplugin::internal
