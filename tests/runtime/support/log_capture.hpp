#pragma once

// Captures what the runtime logger writes to standard error while a piece
// of code runs.

#include <gtest/gtest.h>

#include <string>

namespace plix::testing {

class LogCapture {
 public:
  LogCapture() { ::testing::internal::CaptureStderr(); }
  ~LogCapture() {
    if (!taken_) ::testing::internal::GetCapturedStderr();
  }
  // Ends the capture and returns the text written meanwhile.
  std::string Take() {
    taken_ = true;
    return ::testing::internal::GetCapturedStderr();
  }

 private:
  bool taken_ = false;
};

}  // namespace plix::testing
