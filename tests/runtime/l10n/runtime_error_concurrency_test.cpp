/*
 * Eight threads call DefaultRuntimeFormatter and NewRuntimeError side by side, each writing only
 * to its own slot of two vectors sized beforehand, so the test needs no lock. The checks then look
 * for one distinct formatter address and for a text carrying each thread's index.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "runtime/l10n/message_formatter.hpp"
#include "runtime/l10n/runtime_error.hpp"
#include "runtime/support/log_capture.hpp"

namespace plix::l10n {
namespace {

// Threads that raise their first runtime errors together share one default
// formatter and all get complete texts.
TEST(RuntimeErrorConcurrencyTest, FirstUseFromManyThreads) {
  constexpr int kThreads = 8;
  std::vector<const MessageFormatter*> formatters(kThreads);
  std::vector<std::string> texts(kThreads);
  plix::testing::LogCapture capture;
  {
    // The jthreads join at the end of this block, before the vectors are read.
    std::vector<std::jthread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&, i] {
        formatters[i] = &DefaultRuntimeFormatter();
        texts[i] = NewRuntimeError("plix.protocol.client.request.error", {{"errMsg", std::to_string(i)}}).Text();
      });
    }
  }
  capture.Take();
  EXPECT_EQ(std::set<const MessageFormatter*>(formatters.begin(), formatters.end()).size(), 1u);
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_EQ(texts[i], "Error completing client request '" + std::to_string(i) + "'");
  }
}

}  // namespace
}  // namespace plix::l10n
