#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "runtime/log/logger.hpp"
#include "runtime/support/log_capture.hpp"

namespace plix::log {
namespace {

// Lines written from several threads at once come out whole, one per call.
TEST(LoggerConcurrencyTest, LinesNeverInterleave) {
  constexpr int kThreads = 6;
  constexpr int kLines = 50;
  plix::testing::LogCapture capture;
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([t] {
        for (int n = 0; n < kLines; ++n) RuntimeLogger().Errorf("thread %d line %d %s", t, n, std::string(200, 'x'));
      });
    }
  }
  std::istringstream text(capture.Take());
  const std::regex whole(R"(\S+ \S+ thread \d line \d+ x{200})");
  int count = 0;
  for (std::string line; std::getline(text, line); ++count) {
    EXPECT_TRUE(std::regex_match(line, whole)) << line;
  }
  EXPECT_EQ(count, kThreads * kLines);
}

}  // namespace
}  // namespace plix::log
