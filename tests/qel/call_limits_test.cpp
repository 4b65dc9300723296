// The host's stop and a wait's deadline reach the calls a handler makes,
// and the HTTP limits come from the environment.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "qel/clientconnector.hpp"
#include "qel/data_source_qel_org.hpp"
#include "qel/http_settings.hpp"
#include "qel/provider.hpp"
#include "runtime/lib/rest/support/local_server.hpp"
#include "tfplugin/retry.hpp"
#include "tfplugin/stop_signal.hpp"
#include "tfplugin/test_support.hpp"
#include "local_provider_meta.hpp"

namespace qel {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using plix::rest::testing::LocalServer;

// Sets environment variables for one test and restores them afterwards.
class ScopedEnv {
 public:
  // Copies the old value into a string before changing the variable, since setenv may invalidate
  // the pointer getenv returned. A null value means the variable is removed for the scope.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    if (value != nullptr)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  // An empty saved_ means the variable did not exist, which differs from one set to the empty
  // string, so it is removed again and not set to "".
  ~ScopedEnv() {
    if (saved_)
      ::setenv(name_, saved_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  // A copy would restore the variable a second time, at the end of its own scope.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; literals and constants do.
  const char* name_;
  std::optional<std::string> saved_;
};

// The console answers with a token at once (unless `hangTokens`); the
// service never answers until the test ends.
class HungService {
 public:
  // The handler captures this and reads released_ while a request is waiting, so the object must
  // stay where it was built.
  explicit HungService(bool hangTokens = false)
      : server_([this, hangTokens](const httplib::Request& req, httplib::Response& res) {
          if (req.path == kTokenPath && !hangTokens) {
            res.set_content(R"({"access_token":"access-1"})", "application/json");
            return;
          }
          while (!released_) std::this_thread::sleep_for(10ms);
          res.status = 503;
        }) {}
  // Runs before the members are destroyed: waiting handlers see the flag within about 10 ms,
  // answer 503 and return, so the server can shut down without one stuck in the loop.
  ~HungService() { released_ = true; }

  std::string Url() const { return server_.BaseUrl(); }
  std::any Meta() const { return test::LocalMeta(Url()); }

 private:
  // Declared before server_, so it is set before a handler can read it and is still alive while
  // the server is being destroyed.
  std::atomic<bool> released_{false};
  LocalServer server_;
};

// Runs `call` on this thread, raises the stop from another one after a
// moment, and returns how long the call took after the stop.
template <typename Call>
Clock::duration StopDuring(tfplugin::StopSignal& signal, Call call) {
  // Set once the call is back, so a call that ends within the first 300 ms gets no stop. The
  // returned duration is then negative, which is why the callers also look for the cancellation in
  // the message.
  std::atomic<bool> returned{false};
  Clock::time_point stoppedAt{};
  std::thread stopper([&] {
    std::this_thread::sleep_for(300ms);
    stoppedAt = Clock::now();
    if (!returned) signal.Stop();
  });
  call();
  returned = true;
  // Taken before the join, so waiting for the stopper thread is not counted. The join also makes
  // stoppedAt, which is not atomic, readable here.
  const auto end = Clock::now();
  stopper.join();
  return end - stoppedAt;
}

TEST(CallLimitsTest, TheHostsStopEndsAHandlersHungCall) {
  HungService service;
  const std::any meta = service.Meta();
  const auto resource = dataSourceQelOrg();
  auto d = tfplugin::test::NewResourceData(resource, {}, {});
  // The context holds the same signal that StopDuring raises from its other thread, and that is
  // how the stop reaches the handler.
  auto signal = std::make_shared<tfplugin::StopSignal>();
  tfplugin::Context ctx(signal);
  std::optional<tfplugin::Result> status;

  const auto afterStop = StopDuring(*signal, [&] { status = resource.read(ctx, *d, meta); });

  ASSERT_TRUE(status.has_value());
  ASSERT_FALSE(*status);
  EXPECT_NE(status->Message().find("cancelled"), std::string::npos) << status->Message();
  // Who cancelled it, after the runtime's words.
  EXPECT_TRUE(status->Message().ends_with("(cancelled by the host: the run was interrupted or stopped)"))
      << status->Message();
  // The operation declares no invalid-request error: the conversion's text
  // stays, with the real cause in brackets.
  EXPECT_TRUE(status->Message().starts_with(
      "Error while reading org information for org-1:  Binding type cannot be nil "
      "[com.zandor.plix.std.errors.invalid_request: Error completing client request 'GET \""))
      << status->Message();
  // The service sends no answer until it is destroyed, so a return this soon after the stop is not
  // owed to a reply.
  EXPECT_LT(afterStop, 2s);
}

TEST(CallLimitsTest, TheHostsStopEndsAHungTokenExchangeInConfigure) {
  // Here the token path hangs as well, so configure is blocked in the exchange itself when the
  // stop arrives.
  HungService console(/*hangTokens=*/true);
  auto cfg = tfplugin::test::NewProviderConfig(
      Provider(),
      {{"refresh_token", "t"}, {"org_id", "org-1"}, {"qel_url", console.Url()}, {"dalo_url", console.Url()}});
  auto signal = std::make_shared<tfplugin::StopSignal>();
  tfplugin::Context ctx(signal);
  // Takes API_TOKEN out of the environment, so the outcome does not depend on the machine the test
  // runs on.
  const ScopedEnv token("API_TOKEN", nullptr);
  // The outer optional tells whether the lambda ran, the inner expected holds what configure
  // returned.
  std::optional<std::expected<std::any, tfplugin::Error>> result;

  const auto afterStop = StopDuring(*signal, [&] { result = providerConfigure(ctx, *cfg); });

  ASSERT_TRUE(result.has_value());
  ASSERT_FALSE(result->has_value());
  EXPECT_NE(result->error().message.find("cancelled"), std::string::npos) << result->error().message;
  EXPECT_LT(afterStop, 2s);
}

// A wait whose step hangs in a call ends by the wait's timeout, not by the
// call's own much longer limits.
TEST(CallLimitsTest, AWaitsTimeoutBoundsAStepThatHangsInACall) {
  HungService service;
  auto connector = NewClientConnectorByRefreshToken("refresh-1", service.Url(), service.Url());
  ASSERT_TRUE(connector.has_value()) << connector.error();
  const auto resource = dataSourceQelOrg();
  auto d = tfplugin::test::NewResourceData(resource, {}, {});
  // Made without a stop signal, which leaves the 500 ms given to Retry as the limit under test.
  tfplugin::Context ctx;
  const std::any meta = service.Meta();

  const auto start = Clock::now();
  // Each outcome of the read is handed back as retryable, so a failed read does not end the wait
  // by itself; the timeout has to.
  tfplugin::Result waited =
      tfplugin::Retry(ctx, 500ms, [&] { return tfplugin::RetryableError(resource.read(ctx, *d, meta).Message()); });
  ASSERT_FALSE(waited);
  EXPECT_NE(waited.Message().find("timed out"), std::string::npos) << waited.Message();
  // The wait's own timeout cut the call short, not the request time limit.
  EXPECT_NE(waited.Message().find("without a reply (the caller's deadline)"), std::string::npos) << waited.Message();
  EXPECT_TRUE(waited.Message().ends_with("(the operation's time ran out; the resource's timeouts block sets it)"))
      << waited.Message();
  // Counted from before the wait, so it leaves 2.5 s beyond the 500 ms timeout for cutting the
  // call short.
  EXPECT_LT(Clock::now() - start, 3s);
}

TEST(CallLimitsTest, LimitsComeFromTheEnvironment) {
  struct Case {
    const char* name;
    const char* value;
    std::optional<std::chrono::milliseconds> limit;  // none: refused
  };
  // Fractions of a second are kept, so "1.5" gives 1500 ms. Zero is accepted for the request and
  // stall limits but refused for connecting, and a unit suffix, a negative number, "nan" or a huge
  // value is refused too.
  const Case cases[] = {
      {kRequestTimeoutEnv, "1.5", 1500ms},
      {kRequestTimeoutEnv, "0", 0ms},
      {kRequestTimeoutEnv, "-1", std::nullopt},
      {kStallTimeoutEnv, "2", 2000ms},
      {kStallTimeoutEnv, "0", 0ms},
      {kStallTimeoutEnv, "10s", std::nullopt},
      {kConnectTimeoutEnv, "0.25", 250ms},
      {kConnectTimeoutEnv, "0", std::nullopt},
      {kConnectTimeoutEnv, "1e18", std::nullopt},
      {kConnectTimeoutEnv, "nan", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.value);
    // Scoped to one pass of the loop, so a case's override is gone before the next one is set.
    const ScopedEnv env(c.name, c.value);
    auto settings = HttpSettingsFromEnvironment();
    if (!c.limit) {
      ASSERT_FALSE(settings.has_value());
      EXPECT_NE(settings.error().find(c.name), std::string::npos) << settings.error();
      continue;
    }
    ASSERT_TRUE(settings.has_value()) << settings.error();
    // As a std::string the name is compared by its characters, not by its address.
    const std::string name = c.name;
    const auto got = name == kRequestTimeoutEnv ? settings->timeout
                     : name == kStallTimeoutEnv ? settings->stallTimeout
                                                : settings->connectTimeout;
    EXPECT_EQ(got, *c.limit);
  }
  // Without overrides, the runtime's defaults.
  const plix::rest::HttpClientSettings defaults;
  auto unset = HttpSettingsFromEnvironment();
  ASSERT_TRUE(unset.has_value());
  EXPECT_EQ(unset->timeout, defaults.timeout);
  EXPECT_EQ(unset->stallTimeout, defaults.stallTimeout);
  EXPECT_EQ(unset->connectTimeout, defaults.connectTimeout);
}

TEST(CallLimitsTest, ReplySizeLimitComesFromTheEnvironment) {
  struct Case {
    const char* value;
    std::optional<std::size_t> limit;  // none: refused
  };
  // Both ends are inclusive: 1024 and 4294967296 (4 GiB) pass, while one less and one more are
  // refused. Only plain digits count, so "64M" and "1e6" are refused.
  const Case cases[] = {
      {"1048576", 1048576},         {"1024", 1024},        {"4294967296", 4294967296}, {"1023", std::nullopt},
      {"4294967297", std::nullopt}, {"64M", std::nullopt}, {"-5", std::nullopt},       {"1e6", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const ScopedEnv env(kMaxReplyBytesEnv, c.value);
    auto settings = HttpSettingsFromEnvironment();
    if (!c.limit) {
      ASSERT_FALSE(settings.has_value());
      EXPECT_NE(settings.error().find(kMaxReplyBytesEnv), std::string::npos) << settings.error();
      continue;
    }
    ASSERT_TRUE(settings.has_value()) << settings.error();
    EXPECT_EQ(settings->maxReplyBytes, *c.limit);
  }
  const ScopedEnv unset(kMaxReplyBytesEnv, nullptr);
  EXPECT_EQ(HttpSettingsFromEnvironment()->maxReplyBytes, plix::rest::kDefaultMaxReplyBytes);
}

TEST(CallLimitsTest, RetryAttemptsComeFromTheEnvironment) {
  struct Case {
    const char* value;
    std::optional<int> attempts;  // none: refused
  };
  // 1 and 10 are the accepted ends, with 0 and 11 just outside them.
  const Case cases[] = {{"1", 1}, {"10", 10}, {"0", std::nullopt}, {"11", std::nullopt}, {"two", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const ScopedEnv env(kRetryAttemptsEnv, c.value);
    auto settings = HttpSettingsFromEnvironment();
    if (!c.attempts) {
      ASSERT_FALSE(settings.has_value());
      // Compares the whole message, so the variable's name, the range and the refused text all
      // have to be in it.
      EXPECT_EQ(settings.error(),
                std::string(kRetryAttemptsEnv) + " must be a number of tries from 1 up to 10, not \"" + c.value + "\"");
      continue;
    }
    ASSERT_TRUE(settings.has_value()) << settings.error();
    EXPECT_EQ(settings->transientRetry.maxAttempts, *c.attempts);
  }
}

TEST(CallLimitsTest, ConfigureRefusesAnInvalidLimit) {
  const ScopedEnv env(kStallTimeoutEnv, "soon");
  const ScopedEnv token("API_TOKEN", nullptr);
  auto cfg = tfplugin::test::NewProviderConfig(Provider(), {{"refresh_token", "t"},
                                                            {"org_id", "org-1"},
                                                            {"qel_url", "http://127.0.0.1:1"},
                                                            {"dalo_url", "http://127.0.0.1:1"}});
  tfplugin::Context ctx;
  const auto result = providerConfigure(ctx, *cfg);
  // The message checked next is the limit's own, so configure must report the bad setting and not
  // a failed connection to the addresses above.
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message,
            std::string(kStallTimeoutEnv) + " must be a number of seconds up to 86400, not \"soon\"");
}

}  // namespace
}  // namespace qel
