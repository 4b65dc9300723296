/*
 * Checks that an error made by NewRuntimeError keeps its ID and arguments, takes its text from the
 * catalogue and writes that text to the log. Table rows feed one parameterized test, which has the
 * default formatter created before the capture starts, so that the log holds only what the error
 * itself wrote. The other tests cover the variant without arguments and the settings of the shared
 * formatter.
 */
#include <gtest/gtest.h>

#include "runtime/l10n/message_formatter.hpp"
#include "runtime/l10n/runtime_error.hpp"
#include "runtime/support/log_capture.hpp"

namespace plix::l10n {
namespace {

using plix::testing::LogCapture;

struct RuntimeErrorCase {
  std::string key;
  ErrorArgs args;
  std::string text;
  std::vector<std::string> logged;  // texts the log must contain
};

class RuntimeErrorTest : public ::testing::TestWithParam<RuntimeErrorCase> {};

TEST_P(RuntimeErrorTest, TextArgumentsAndLogLines) {
  const auto& c = GetParam();
  DefaultRuntimeFormatter();  // its creation logs lines of its own
  LogCapture capture;
  const Error error = NewRuntimeError(c.key, c.args);
  const std::string log = capture.Take();
  EXPECT_EQ(error.ID(), c.key);
  EXPECT_EQ(error.Text(), c.text);
  // Arguments are kept as given, even one the message has no place for, such as "unused" in the
  // timed-out row.
  EXPECT_EQ(error.Args(), c.args);
  // The space before and the newline after tie the text to the end of a log line, so a line that
  // goes on after it does not match.
  EXPECT_NE(log.find(" " + c.text + "\n"), std::string::npos) << log;
  for (const auto& line : c.logged) EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

// The last three rows are the misuses. An unknown key gives a text that names the key; a surplus
// or a missing argument leaves the message as it stands, placeholder included, and the reason goes
// to the log.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, RuntimeErrorTest,
    ::testing::Values(
        RuntimeErrorCase{"plix.server.unavailable", {}, "Service not available", {}},
        RuntimeErrorCase{
            "plix.protocol.client.request.error", {{"errMsg", "boom"}}, "Error completing client request 'boom'", {}},
        RuntimeErrorCase{"plix.data.validate.mismatch",
                         {{"actualType", "nil"}, {"expectedType", "STRING"}},
                         "Type mismatch - expected an object of type 'STRING', but got 'nil'",
                         {}},
        RuntimeErrorCase{"plix.no.such.key", {}, "Unknown message ID plix.no.such.key requested", {}},
        RuntimeErrorCase{"plix.server.timedout",
                         {{"unused", "x"}},
                         "Request Timed out",
                         {"Error constructing message plix.server.timedout: Invalid parameter unused"}},
        RuntimeErrorCase{"plix.data.serializers.rest.nested.invalid.args",
                         {},
                         "Parameter {param} doesnot have valid binding to be returned.",
                         {"Error constructing message plix.data.serializers.rest.nested.invalid.args: Insufficient "
                          "parameters provided for message Parameter {param} doesnot have valid binding to be "
                          "returned."}}),
    [](const auto& instance) { return "Case" + std::to_string(instance.index); });

TEST(RuntimeErrorTest, NoParamVariantHasEmptyArguments) {
  const Error error = NewRuntimeErrorNoParam("plix.security.authentication.certificate.invalid");
  EXPECT_EQ(error.Text(), "Unable to verify server certificate");
  EXPECT_TRUE(error.Args().empty());
}

TEST(RuntimeErrorTest, DefaultFormatterIsEnglishUtcPrecisionTwo) {
  const MessageFormatter& formatter = DefaultRuntimeFormatter();
  // Compares addresses: a second call must return the same object, not an equal one.
  EXPECT_EQ(&formatter, &DefaultRuntimeFormatter());
  EXPECT_EQ(formatter.AcceptLocale().String(), "en");
  EXPECT_EQ(formatter.TimeZoneName(), "UTC");
  EXPECT_EQ(formatter.FloatPrecision(), 2);
  EXPECT_EQ(formatter.DateTimeFormat(), "SHORT_DATE_TIME");
}

}  // namespace
}  // namespace plix::l10n
