#pragma once

// Captures what the runtime logger writes to standard error while a piece
// of code runs, its debug lines included.

#include <gtest/gtest.h>

#include <string>

#include "runtime/log/logger.hpp"

namespace plix::testing {

class LogCapture {
 public:
  LogCapture() : debugBefore_(log::RuntimeLogger().Writes(log::Level::Debug)) {
    log::RuntimeLogger().SetWritesDebug(true);
    ::testing::internal::CaptureStderr();
  }
  ~LogCapture() {
    if (!taken_) ::testing::internal::GetCapturedStderr();
    log::RuntimeLogger().SetWritesDebug(debugBefore_);
  }
  // Ends the capture and returns the text written meanwhile.
  std::string Take() {
    taken_ = true;
    return ::testing::internal::GetCapturedStderr();
  }

 private:
  bool debugBefore_;
  bool taken_ = false;
};

}  // namespace plix::testing
