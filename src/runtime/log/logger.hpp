#pragma once

// The runtime's process-wide logger. Every line goes to standard error with
// the local date and time in front; there are no level words. Debug lines
// are written only when the host logs at debug level (see DefaultLogger):
// the host files a line without a level word as a debug line, so at any
// other level it would read them only to drop them. A line that is not
// written is not formatted either.

#include <atomic>
#include <memory>
#include <string_view>

#include "runtime/log/print_args.hpp"

namespace plix::log {

enum class Level { Debug, Error, Info };

class Logger {
 public:
  virtual ~Logger() = default;

  // Writes one whole line (a newline is added when the text lacks one).
  virtual void WriteLine(Level level, std::string_view text) = 0;
  // Whether lines of this level are written at all; the operations below
  // ask before they format their operands.
  virtual bool Writes(Level) const { return true; }

  template <class... A>
  void Debug(const A&... args) {
    if (!Writes(Level::Debug)) return;
    const PrintArgs list{PrintArg(args)...};
    WriteLine(Level::Debug, JoinPrintStyle(list));
  }
  template <class... A>
  void Debugf(std::string_view format, const A&... args) {
    if (!Writes(Level::Debug)) return;
    WriteLine(Level::Debug, Format(format, args...));
  }
  template <class... A>
  void Error(const A&... args) {
    const PrintArgs list{PrintArg(args)...};
    WriteLine(Level::Error, JoinWithBlanks(list));
  }
  template <class... A>
  void Errorf(std::string_view format, const A&... args) {
    WriteLine(Level::Error, Format(format, args...));
  }
  template <class... A>
  void Info(const A&... args) {
    const PrintArgs list{PrintArg(args)...};
    WriteLine(Level::Info, JoinPrintStyle(list));
  }
  template <class... A>
  void Infof(std::string_view format, const A&... args) {
    WriteLine(Level::Info, Format(format, args...));
  }
};

// Whether the host that started this process logs at debug level or finer:
// its provider log level (TF_LOG_PROVIDER) when set, else its log level
// (TF_LOG), is TRACE, DEBUG or JSON, in any case. Null means unset.
bool HostLogsDebug(const char* providerLevel, const char* level);
// The same, read from this process's environment.
bool HostLogsDebug();

// Writes "YYYY/MM/DD hh:mm:ss <text>\n" to standard error in one write, so
// lines of concurrent callers never interleave. Error and Info lines are
// always written; Debug lines when writeDebug, by default when the host
// logs at debug level.
class DefaultLogger final : public Logger {
 public:
  explicit DefaultLogger(bool writeDebug = HostLogsDebug()) : writeDebug_(writeDebug) {}

  void WriteLine(Level level, std::string_view text) override;
  bool Writes(Level level) const override {
    return level != Level::Debug || writeDebug_.load(std::memory_order_relaxed);
  }
  void SetWritesDebug(bool on) { writeDebug_.store(on, std::memory_order_relaxed); }

 private:
  std::atomic<bool> writeDebug_;
};

std::unique_ptr<Logger> NewDefaultLogger();

// The one logger of the runtime, created on first use and never replaced.
DefaultLogger& RuntimeLogger();

}  // namespace plix::log
