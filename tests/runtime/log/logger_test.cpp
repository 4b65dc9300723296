#include <gtest/gtest.h>

#include <regex>

#include "runtime/log/logger.hpp"
#include "runtime/support/log_capture.hpp"

namespace plix::log {
namespace {

using plix::testing::LogCapture;

std::string Logged(const std::function<void(Logger&)>& write) {
  LogCapture capture;
  write(RuntimeLogger());
  return capture.Take();
}

TEST(DefaultLoggerTest, LineHasLocalDateTimePrefixAndNoLevelWord) {
  const std::string line = Logged([](Logger& l) { l.Error("boom"); });
  EXPECT_TRUE(std::regex_match(line, std::regex(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} boom\n)"))) << line;
}

TEST(DefaultLoggerTest, NewlineIsAddedOnlyWhenMissing) {
  const std::string text = Logged([](Logger& l) {
    l.Info("one\n");
    l.Debug("two");
  });
  EXPECT_TRUE(std::regex_match(text, std::regex(R"(\S+ \S+ one\n\S+ \S+ two\n)"))) << text;
}

TEST(DefaultLoggerTest, OperandJoiningPerOperation) {
  struct Case {
    std::function<void(Logger&)> write;
    std::string text;
  };
  const Case cases[] = {
      // Error: single blanks between all operands.
      {[](Logger& l) { l.Error("a", 1, "b", 2.5); }, "a 1 b 2.5"},
      // Info and Debug: a blank only between two non-string operands.
      {[](Logger& l) { l.Info("a", 1, 2, "b", true); }, "a1 2btrue"},
      {[](Logger& l) { l.Debug(1, 2, "x"); }, "1 2x"},
      {[](Logger& l) { l.Errorf("%s has %d items", "list", 3); }, "list has 3 items"},
      {[](Logger& l) { l.Infof("%v and %q", std::vector<std::string>{"a", "b"}, "q"); }, "[a b] and \"q\""},
      {[](Logger& l) { l.Debugf("Invoking action: %q and url: %q", "GET", "http://x/\"y\""); },
       R"(Invoking action: "GET" and url: "http://x/\"y\"")"},
  };
  for (const auto& c : cases) {
    const std::string line = Logged(c.write);
    const auto start = line.find(' ', line.find(' ') + 1) + 1;  // after date and time
    EXPECT_EQ(line.substr(start), c.text + "\n");
  }
}

// An operand that counts how often it is turned into text.
struct CountedOperand {
  int* formatted;
  std::string Text() const {
    ++*formatted;
    return "operand";
  }
};

TEST(DefaultLoggerTest, DebugLinesOnlyWhenAskedForAndUnformattedOtherwise) {
  struct Case {
    const char* name;
    std::function<void(Logger&, const CountedOperand&)> write;
    bool debug;
    bool written;
  };
  const Case cases[] = {
      {"Debug off", [](Logger& l, const CountedOperand& o) { l.Debug("a ", o); }, false, false},
      {"Debugf off", [](Logger& l, const CountedOperand& o) { l.Debugf("a %v", o); }, false, false},
      {"Debug on", [](Logger& l, const CountedOperand& o) { l.Debug("a ", o); }, true, true},
      {"Debugf on", [](Logger& l, const CountedOperand& o) { l.Debugf("a %v", o); }, true, true},
      {"Info with debug off", [](Logger& l, const CountedOperand& o) { l.Info("a ", o); }, false, true},
      {"Errorf with debug off", [](Logger& l, const CountedOperand& o) { l.Errorf("a %v", o); }, false, true},
  };
  for (const auto& c : cases) {
    int formatted = 0;
    DefaultLogger logger(c.debug);
    ::testing::internal::CaptureStderr();
    c.write(logger, CountedOperand{&formatted});
    const std::string text = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(logger.Writes(Level::Debug), c.debug) << c.name;
    if (c.written) {
      EXPECT_EQ(formatted, 1) << c.name;
      EXPECT_NE(text.find("a operand\n"), std::string::npos) << c.name << ": " << text;
    } else {
      EXPECT_EQ(formatted, 0) << c.name;
      EXPECT_EQ(text, "") << c.name;
    }
  }
}

TEST(HostLogsDebugTest, ProviderLevelFirstThenHostLevel) {
  struct Case {
    const char* provider;
    const char* host;
    bool debug;
  };
  const Case cases[] = {
      {nullptr, nullptr, false}, {nullptr, "", false},     {nullptr, "INFO", false}, {nullptr, "WARN", false},
      {nullptr, "off", false},   {nullptr, "DEBUG", true}, {nullptr, "trace", true}, {nullptr, "JSON", true},
      {"", "TRACE", true},       {"INFO", "TRACE", false}, {"debug", "ERROR", true}, {"Trace", nullptr, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HostLogsDebug(c.provider, c.host), c.debug)
        << (c.provider ? c.provider : "(unset)") << " / " << (c.host ? c.host : "(unset)");
  }
}

TEST(SprintfTest, Verbs) {
  struct Case {
    std::string format;
    PrintArgs args;
    std::string text;
  };
  const Case cases[] = {
      {"%s-%d-%v", {"a", 7, 1.5}, "a-7-1.5"},
      {"100%%", {}, "100%"},
      {"%q", {"tab\there \"q\" back\\"}, R"("tab\there \"q\" back\\")"},
      {"%q", {std::string("\x01\xff", 2)}, R"("\x01\xff")"},
      {"%q", {"h\xc3\xa9"}, "\"h\xc3\xa9\""},  // valid UTF-8 stays as is
      {"%s and %s", {"one"}, "one and %!s(MISSING)"},
      {"%s", {"a", "b", 3}, "a%!(EXTRA b, 3)"},
      {"%x", {"a"}, "%!x(a)"},
      {"trailing %", {}, "trailing %"},
      {"%v", {false}, "false"},
      {"%v", {1e21}, "1e+21"},
  };
  for (const auto& c : cases) EXPECT_EQ(Sprintf(c.format, c.args), c.text) << c.format;
}

TEST(DoubleTextTest, NonFiniteValues) {
  EXPECT_EQ(DoubleText(std::numeric_limits<double>::quiet_NaN()), "NaN");
  EXPECT_EQ(DoubleText(std::numeric_limits<double>::infinity()), "+Inf");
  EXPECT_EQ(DoubleText(-std::numeric_limits<double>::infinity()), "-Inf");
}

}  // namespace
}  // namespace plix::log
