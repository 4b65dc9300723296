#pragma once

// The runtime's process-wide logger. Every line goes to standard error with
// the local date and time in front; there are no level words and nothing is
// filtered. The level is still passed on so that another logger could use it.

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

  template <class... A>
  void Debug(const A&... args) {
    const PrintArgs list{PrintArg(args)...};
    WriteLine(Level::Debug, JoinPrintStyle(list));
  }
  template <class... A>
  void Debugf(std::string_view format, const A&... args) {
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

// Writes "YYYY/MM/DD hh:mm:ss <text>\n" to standard error in one write, so
// lines of concurrent callers never interleave.
class DefaultLogger final : public Logger {
 public:
  void WriteLine(Level level, std::string_view text) override;
};

std::unique_ptr<Logger> NewDefaultLogger();

// The one logger of the runtime, created on first use and never replaced.
Logger& RuntimeLogger();

}  // namespace plix::log
