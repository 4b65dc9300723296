#include "qel/clientconnector.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "qel/endpoints.hpp"
#include "runtime/bindings/binding_types.hpp"
#include "runtime/data/data_values.hpp"
#include "runtime/lib/rest/support/local_server.hpp"
#include "runtime/protocol/operation_rest_metadata.hpp"

namespace qel {
namespace {

using plix::rest::testing::LocalServer;

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // The old value is copied before the overwrite, because the pointer from getenv may not
    // survive the setenv that follows. A variable that was unset leaves old_ empty, which the
    // destructor uses to tell "unset" from "set to an empty value".
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  // Restores the state found at construction. Two objects for one name must end in reverse order
  // of creation, as locals and members do, or the outer value would be lost.
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the callers here pass string
  // literals.
  const char* name_;
  std::optional<std::string> old_;
};

// A console that hands out "token-1", "token-2", ... for the refresh token
// "good" and refuses every other one.
class Console {
 public:
  Console()
      : server_([this](const httplib::Request& req, httplib::Response& res) {
          // The whole body is compared, so an extra field or a differently encoded token is
          // refused as well.
          if (req.body != "refresh_token=good") {
            res.status = 400;
            res.set_content("unknown refresh token", "text/plain");
            return;
          }
          // The counter rises only for an accepted exchange: a refusal uses up no number, and the
          // first accepted one gets "token-1".
          res.set_content(R"({"access_token":"token-)" + std::to_string(++issued_) + R"(","expires_in":1799})",
                          "application/json");
        }) {}
  std::string Url() const { return server_.BaseUrl(); }
  const LocalServer& Server() const { return server_; }

 private:
  // Declared before server_, so it is initialised before the handler can run and outlives the
  // server that uses it. It is atomic because requests may be handled on threads other than the
  // test's.
  std::atomic<int> issued_{0};
  LocalServer server_;
};

// Every HTTPS request goes to a proxy that refuses connections, so a request
// meant for a built-in endpoint fails at once, naming its URL, and nothing
// leaves the machine. A variable that once replaced the default console is
// set to `formerOverride`: it must not matter any more.
class BuiltInEndpointsOffline {
 public:
  // With the local console's address as `formerOverride`, a variable that still counted would show
  // up as a successful exchange and an extra request there. The local servers use plain http, so
  // the https proxy setting leaves them reachable.
  explicit BuiltInEndpointsOffline(const std::string& formerOverride)
      : proxy_("https_proxy", "http://127.0.0.1:" + std::to_string(plix::rest::testing::RefusedPort())),
        noProxy_("no_proxy", ""),
        override_("QEL_DEFAULT_CONSOLE_URL", formerOverride) {}

 private:
  ScopedEnv proxy_, noProxy_, override_;
};

// The failure of an exchange sent to the default console endpoint.
::testing::AssertionResult SentToTheDefaultConsole(const std::expected<RestConnectorPtr, std::string>& connector) {
  const std::string prefix = std::string("POST \"") + endpoints::kDefaultConsoleUrl + kTokenPath + "\": ";
  if (connector.has_value()) return ::testing::AssertionFailure() << "the exchange succeeded";
  // The prefix may stand anywhere in the text, not just at its start, because
  // getGrixtReverseProxyUrlConnector puts its own words before the exchange's error.
  if (connector.error().find(prefix) == std::string::npos) return ::testing::AssertionFailure() << connector.error();
  return ::testing::AssertionSuccess();
}

std::string TokenOf(const plix::security::SecurityContextPtr& context) {
  return plix::security::StringProperty(*context, plix::security::kAccessTokenKey).value_or("<none>");
}

// Runs one exchange per row. A status other than success decides the outcome by itself and its
// body is quoted in the error; with status 200, a body that isn't a JSON object reads like an
// object without the token, while a token of the wrong type gets a message naming that type.
TEST(SecurityContextByRefreshTokenTest, RepliesGiveAContextOrTheirError) {
  struct Case {
    const char* name;
    int status;
    const char* body;
    // A plain literal in a row fills the value side, std::unexpected the error side, and the loop
    // picks its checks by which one is set.
    std::expected<std::string, std::string> outcome;  // the token, or the error text
  };
  const Case cases[] = {
      {"token", 200, R"({"access_token":"abc","token_type":"bearer","expires_in":1799})", "abc"},
      {"not JSON", 200, "<html>sign in</html>", std::unexpected("DALO auth response doesn't contain access token")},
      {"not an object", 200, R"(["abc"])", std::unexpected("DALO auth response doesn't contain access token")},
      {"no token member", 200, R"({"id_token":"x"})",
       std::unexpected("DALO auth response doesn't contain access token")},
      {"token is a number", 200, R"({"access_token":5})",
       std::unexpected("Invalid type for access_token, expected string, actual number")},
      {"token is null", 200, R"({"access_token":null})",
       std::unexpected("Invalid type for access_token, expected string, actual null")},
      {"refused", 400, R"({"message":"invalid refresh token"})",
       std::unexpected(R"(status code 400 trying to get dalo auth token. {"message":"invalid refresh token"})")},
      {"server failure, empty body", 503, "", std::unexpected("status code 503 trying to get dalo auth token. ")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets a server of its own, gone at the end of the iteration. The content type says
    // JSON even for the HTML row, so it is the body that decides there.
    LocalServer console([&](const httplib::Request&, httplib::Response& res) {
      res.status = c.status;
      res.set_content(c.body, "application/json");
    });
    auto context = SecurityContextByRefreshToken("rt", console.BaseUrl() + kTokenPath);
    if (c.outcome) {
      ASSERT_TRUE(context.has_value()) << context.error();
      EXPECT_EQ((*context)->Token(), *c.outcome);
      EXPECT_EQ(plix::security::StringProperty(**context, plix::security::kSchemeIdKey),
                "com.zandor.plix.std.security.oauth");
      // Two properties, the scheme id and the token: the reply's token_type and expires_in are not
      // carried into the context.
      EXPECT_EQ((*context)->GetAllProperties().size(), 2u);
    } else {
      ASSERT_FALSE(context.has_value());
      EXPECT_EQ(context.error(), c.outcome.error());
    }
  }
}

TEST(SecurityContextByRefreshTokenTest, SendsTheTokenAsAFormPostAndNothingElse) {
  LocalServer console([](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"access_token":"abc"})", "application/json");
  });
  ASSERT_TRUE(SecurityContextByRefreshToken("Ab9-._~", console.BaseUrl() + kTokenPath).has_value());
  const auto request = console.Requests().at(0);
  EXPECT_EQ(request.method, "POST");
  // The path is spelled out here rather than taken from kTokenPath, so a changed constant fails
  // this test.
  EXPECT_EQ(request.target, "/dalo/gateway/am/api/auth/api-tokens/authorize");
  EXPECT_EQ(request.body, "refresh_token=Ab9-._~");  // URL-safe tokens go byte for byte
  EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
  // The exchange happens before there is an access token, so neither credential header may appear;
  // the refresh token travels in the body alone.
  EXPECT_FALSE(request.HasHeaderIgnoringCase("Authorization"));
  EXPECT_FALSE(request.HasHeaderIgnoringCase("Dalo-Auth-Token"));
}

// Characters with a meaning in a form are encoded: the console reads back
// exactly the token, and no field of the token's own.
TEST(SecurityContextByRefreshTokenTest, TheTokenIsFormEncoded) {
  LocalServer console([](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"access_token":"abc"})", "application/json");
  });
  ASSERT_TRUE(SecurityContextByRefreshToken("tok+en%41&scope=admin", console.BaseUrl() + kTokenPath).has_value());
  const auto request = console.Requests().at(0);
  // "+" becomes %2B, since a bare one would be read back as a space. "%" becomes %25, so "%41"
  // arrives as those three characters and not as "A". "&" and "=" become %26 and %3D, so
  // "scope=admin" stays part of the token instead of forming a second field.
  EXPECT_EQ(request.body, "refresh_token=tok%2Ben%2541%26scope%3Dadmin");
}

// The refresh token never leaves the console's origin: a redirect to
// another port, host or scheme is refused before anything is sent there.
TEST(SecurityContextByRefreshTokenTest, NoRedirectToAnotherOrigin) {
  // Declared before `console`, whose handler refers to it. Both run on the local machine, so it is
  // the port that makes this one another origin.
  LocalServer elsewhere([](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"access_token":"stolen"})", "application/json");
  });
  LocalServer console([&](const httplib::Request& req, httplib::Response& res) {
    // Tested first because the followed request arrives at /moved without the "to" parameter and
    // would otherwise be sent on to the other server.
    if (req.path == "/moved") {
      res.set_content(R"({"access_token":"same-origin"})", "application/json");
    } else if (req.get_param_value("to") == "here") {
      // Status 307 keeps the method and body, so a followed redirect repeats the POST with the
      // refresh token in it. That is why the target's origin matters.
      res.status = 307;
      res.set_header("Location", "/moved");
    } else {
      res.status = 307;
      res.set_header("Location", elsewhere.BaseUrl() + "/steal");
    }
  });
  auto refused = SecurityContextByRefreshToken("rt", console.BaseUrl() + kTokenPath);
  ASSERT_FALSE(refused.has_value());
  EXPECT_NE(refused.error().find("another origin"), std::string::npos) << refused.error();
  // An error alone would not be enough: the token could have been sent before the failure. The
  // empty request list proves it was not.
  EXPECT_TRUE(elsewhere.Requests().empty());

  auto followed = SecurityContextByRefreshToken("rt", console.BaseUrl() + kTokenPath + "?to=here");
  ASSERT_TRUE(followed.has_value()) << followed.error();
  EXPECT_EQ((*followed)->Token(), "same-origin");
  // The last request is the one to /moved, and it carries the form body unchanged.
  EXPECT_EQ(console.Requests().back().body, "refresh_token=rt");
}

// A refusal's message carries a short printable excerpt of the reply, not
// the reply; a reply nested 60,000 levels deep is no crash.
TEST(SecurityContextByRefreshTokenTest, HugeOrDeepRepliesStayHarmless) {
  // The escape ends at "s", which is no hex digit, so the text starts with one control byte. Its
  // size is 1 + 6 + 1,000,000 = 1,000,007 bytes.
  const std::string huge = "\x01secret" + std::string(1'000'000, 'x');
  std::string deep = R"({"access_token":"abc","extra":)";
  for (int i = 0; i < 60'000; ++i) deep += R"({"a":)";
  // Closes the 60,000 nested objects around the innermost 1, then the outer object, so the reply
  // is valid JSON and only its depth is unusual.
  deep += "1" + std::string(60'000, '}') + "}";
  LocalServer console([&](const httplib::Request& req, httplib::Response& res) {
    if (req.has_param("deep")) {
      res.set_content(deep, "application/json");
    } else {
      res.status = 400;
      res.set_content(huge, "text/plain");
    }
  });
  auto refused = SecurityContextByRefreshToken("rt", console.BaseUrl() + kTokenPath);
  ASSERT_FALSE(refused.has_value());
  EXPECT_LT(refused.error().size(), 400u);
  // The three bytes are U+FFFD in UTF-8: the control byte is replaced, and the printable text
  // after it is kept.
  EXPECT_TRUE(refused.error().starts_with("status code 400 trying to get dalo auth token. \xEF\xBF\xBDsecretxxx"))
      << refused.error().substr(0, 100);
  // The excerpt ends with the size of the full reply, here "... (1000007 bytes)", so the reader
  // can tell that it was cut.
  EXPECT_TRUE(refused.error().ends_with("... (" + std::to_string(huge.size()) + " bytes)")) << refused.error();

  auto deepReply = SecurityContextByRefreshToken("rt", console.BaseUrl() + kTokenPath + "?deep=1");
  ASSERT_TRUE(deepReply.has_value()) << deepReply.error().substr(0, 200);
  EXPECT_EQ((*deepReply)->Token(), "abc");
}

TEST(SecurityContextByRefreshTokenTest, TransportFailureIsReturnedAsItsOwnText) {
  const std::string url = "http://127.0.0.1:" + std::to_string(plix::rest::testing::RefusedPort()) + kTokenPath;
  auto context = SecurityContextByRefreshToken("rt", url);
  ASSERT_FALSE(context.has_value());
  // rfind with position 0 can match only at the start, which makes this a prefix test. What
  // follows the prefix depends on the transport and is left open.
  EXPECT_EQ(context.error().rfind("POST \"" + url + "\": ", 0), 0u) << context.error();
}

TEST(NewClientConnectorByRefreshTokenTest, BuildsAnAuthenticatedConnectorForTheServiceUrl) {
  Console console;
  auto connector = NewClientConnectorByRefreshToken("good", "https://service.test/base", console.Url());
  ASSERT_TRUE(connector.has_value()) << connector.error();
  EXPECT_EQ((*connector)->Url(), "https://service.test/base");
  EXPECT_EQ(TokenOf((*connector)->SecurityContext()), "token-1");
  EXPECT_TRUE((*connector)->EnableDefaultContentType());
  // A new connector carries just the security context; application context and connection metadata
  // belong to single calls and start out unset.
  EXPECT_EQ((*connector)->ApplicationContext(), nullptr);
  EXPECT_FALSE((*connector)->ConnectionMetadata().has_value());
}

TEST(NewClientConnectorByRefreshTokenTest, EmptyUrlsMeanTheDefaultEndpoints) {
  Console console;
  auto connector = NewClientConnectorByRefreshToken("good", "", console.Url());
  ASSERT_TRUE(connector.has_value()) << connector.error();
  EXPECT_EQ((*connector)->Url(), endpoints::kDefaultServiceUrl);

  BuiltInEndpointsOffline offline(console.Url());
  EXPECT_TRUE(SentToTheDefaultConsole(NewClientConnectorByRefreshToken("good", "", "")));
  // The one request is from the first exchange above. Had the former override counted, the second
  // would have landed here too.
  EXPECT_EQ(console.Server().Requests().size(), 1u);
}

TEST(NewClientConnectorByRefreshTokenTest, ConsoleUrlIsAPlainPrefix) {
  Console console;
  ASSERT_TRUE(NewClientConnectorByRefreshToken("good", "", console.Url() + "/").has_value());
  // Nothing is normalised: the URL's trailing slash and the leading slash of kTokenPath both stay,
  // giving "//dalo/gateway/...".
  EXPECT_EQ(console.Server().Requests().at(0).target, std::string("/") + kTokenPath);
}

TEST(NewClientConnectorByRefreshTokenTest, ExchangeFailureIsReturnedUnchanged) {
  Console console;
  auto connector = NewClientConnectorByRefreshToken("bad", "", console.Url());
  ASSERT_FALSE(connector.has_value());
  EXPECT_EQ(connector.error(), "status code 400 trying to get dalo auth token. unknown refresh token");
}

// The token comes from API_TOKEN, not from an argument. The rows show that every
// "/sks-grixt-manager" in the URL is dropped, not just a trailing one, and that a URL without it
// is left alone.
TEST(ReverseProxyConnectorTest, ShortensTheUrlAndAuthenticatesWithTheEnvironmentTokenAtTheGivenConsole) {
  Console console;
  ScopedEnv token("API_TOKEN", "good");
  struct Case {
    const char* url;
    const char* serviceUrl;
  };
  const Case cases[] = {
      {"https://nsx.test/sks-grixt-manager", "https://nsx.test"},
      {"https://nsx.test/sks-grixt-manager/x/sks-grixt-manager", "https://nsx.test/x"},
      {"https://nsx.test/other", "https://nsx.test/other"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto connector = getGrixtReverseProxyUrlConnector(c.url, console.Url());
    ASSERT_TRUE(connector.has_value()) << connector.error();
    EXPECT_EQ((*connector)->Url(), c.serviceUrl);
    EXPECT_NE(TokenOf((*connector)->SecurityContext()), "<none>");
  }
  // One exchange for each of the three rows: a token is not reused between calls.
  EXPECT_EQ(console.Server().Requests().size(), 3u);
}

TEST(ReverseProxyConnectorTest, EmptyConsoleUrlMeansTheDefaultConsole) {
  Console console;
  ScopedEnv token("API_TOKEN", "good");
  BuiltInEndpointsOffline offline(console.Url());
  auto connector = getGrixtReverseProxyUrlConnector("https://nsx.test/sks-grixt-manager", "");
  ASSERT_FALSE(connector.has_value());
  EXPECT_EQ(connector.error().rfind("Error creating connector : ", 0), 0u) << connector.error();
  // Holds although the text starts with the connector's own words, because the check searches the
  // whole message.
  EXPECT_TRUE(SentToTheDefaultConsole(connector));
  EXPECT_TRUE(console.Server().Requests().empty());
}

TEST(ReverseProxyConnectorTest, FailuresCarryTheirMessages) {
  Console console;
  ScopedEnv token("API_TOKEN", "bad");
  auto empty = getGrixtReverseProxyUrlConnector("", console.Url());
  ASSERT_FALSE(empty.has_value());
  // API_TOKEN is "bad" here, so getting this message and not the console's refusal shows that the
  // URL is checked before any exchange.
  EXPECT_EQ(empty.error(), "GRIX reverse proxy url is required for Public IP resource creation.");
  auto refused = getGrixtReverseProxyUrlConnector("https://nsx.test/sks-grixt-manager", console.Url());
  ASSERT_FALSE(refused.has_value());
  // The exchange's text is wrapped, with a space after it as well; callers that match the whole
  // message depend on both.
  EXPECT_EQ(refused.error(),
            "Error creating connector : status code 400 trying to get dalo auth token. unknown refresh token ");
}

TEST(ConnectorWrapperTest, AuthenticateReplacesTheInnerConnector) {
  Console console;
  auto first = NewClientConnectorByRefreshToken("good", "https://service.test", console.Url());
  ASSERT_TRUE(first.has_value()) << first.error();
  // Building the wrapper makes no exchange: it starts with the connector it is given, and
  // "token-2" is not issued until authenticate().
  ConnectorWrapper wrapper(*first, "good", "org-1", "https://service.test", console.Url());
  const auto heldBefore = wrapper.Connector();
  EXPECT_EQ(TokenOf(wrapper.SecurityContext()), "token-1");

  ASSERT_TRUE(wrapper.authenticate().has_value());
  EXPECT_EQ(TokenOf(wrapper.SecurityContext()), "token-2");
  EXPECT_EQ(TokenOf(wrapper.Connector()->SecurityContext()), "token-2");
  EXPECT_EQ(wrapper.Connector()->Url(), "https://service.test");
  // A connector taken before the renewal keeps its token.
  EXPECT_EQ(TokenOf(heldBefore->SecurityContext()), "token-1");
  EXPECT_EQ(wrapper.OrgID(), "org-1");
}

TEST(ConnectorWrapperTest, FailedRenewalKeepsThePreviousConnector) {
  Console console;
  auto first = NewClientConnectorByRefreshToken("good", "", console.Url());
  ASSERT_TRUE(first.has_value()) << first.error();
  // The inner connector was obtained with "good" but the wrapper renews with "bad", so it starts
  // out working and only its renewal fails.
  ConnectorWrapper wrapper(*first, "bad", "org-1", "", console.Url());
  auto renewed = wrapper.authenticate();
  ASSERT_FALSE(renewed.has_value());
  EXPECT_EQ(renewed.error(), "status code 400 trying to get dalo auth token. unknown refresh token");
  EXPECT_EQ(TokenOf(wrapper.SecurityContext()), "token-1");
}

TEST(ConnectorWrapperTest, EachThreadHasItsOwnConnectionMetadata) {
  Console console;
  auto first = NewClientConnectorByRefreshToken("good", "", console.Url());
  ASSERT_TRUE(first.has_value()) << first.error();
  ConnectorWrapper wrapper(*first, "good", "org-1", "", console.Url());
  wrapper.SetConnectionMetadata({{"rest-metadata", std::string("main")}});
  std::thread other([&] {
    // Metadata set by the main thread is invisible here, and what this thread sets next must not
    // replace the main thread's. Joining before the checks below makes sure both writes have
    // happened.
    EXPECT_FALSE(wrapper.ConnectionMetadata().has_value());
    wrapper.SetConnectionMetadata({{"rest-metadata", std::string("other")}});
  });
  other.join();
  ASSERT_TRUE(wrapper.ConnectionMetadata().has_value());
  EXPECT_EQ(std::any_cast<std::string>(wrapper.ConnectionMetadata()->at("rest-metadata")), "main");
}

}  // namespace
}  // namespace qel

namespace qel {
namespace {

namespace client = plix::protocol::client;

// "POST /t<thread>/calls/{id}": a template of the calling thread's own, so a
// call made with another thread's metadata would reach another path.
plix::protocol::OperationRestMetadata CallMetadata(int thread) {
  plix::protocol::OperationRestMetadataFields f;
  f.fields = {{"id", plix::bindings::NewStringType()}};
  f.fieldNameMap = {{"id", "Id"}};
  f.pathParamsNameMap = {{"id", "id"}};
  f.httpMethod = "POST";
  // For thread 3 and id "3-7" the call goes to "/t3/calls/3-7": the thread part shows whose
  // metadata was used, the id part whose input.
  f.urlTemplate = "/t" + std::to_string(thread) + "/calls/{id}";
  return plix::protocol::OperationRestMetadata(std::move(f));
}

// What the service saw of one call, as it echoes it back.
struct Echo {
  std::string path, opId, token, body;
};

std::optional<Echo> EchoOf(const plix::core::MethodResult& result) {
  // An output that is no structure gives no echo at all, while an absent member reads as empty
  // text, which then fails the comparison in the caller.
  const auto reply = plix::data::As<plix::data::StructValue>(result.Output());
  if (!reply) return std::nullopt;
  return Echo{reply->String("path").value_or(""), reply->String("opid").value_or(""),
              reply->String("token").value_or(""), reply->String("body").value_or("")};
}

// Eight threads make calls through one wrapper while a ninth keeps renewing its token. Each call
// checks that path, body, operation id and token in the echo are its own.
TEST(ConnectorWrapperConcurrencyTest, ConcurrentCallsGetTheirOwnRepliesWhileTheTokenIsRenewed) {
  Console console;
  LocalServer service([](const httplib::Request& req, httplib::Response& res) {
    nlohmann::json echo = {{"path", req.path},
                           {"opid", req.get_header_value("Plix-Ctx-Opid")},
                           {"token", req.get_header_value("Dalo-Auth-Token")},
                           {"body", req.body}};
    res.set_content(echo.dump(), "application/json");
  });
  auto first = NewClientConnectorByRefreshToken("good", service.BaseUrl(), console.Url());
  ASSERT_TRUE(first.has_value()) << first.error();
  ConnectorWrapper wrapper(*first, "good", "org-1", service.BaseUrl(), console.Url());

  constexpr int kThreads = 8;
  constexpr int kCalls = 25;
  std::atomic<bool> callsDone{false};
  // One list per thread, sized before any thread starts, so each writes to its own list without a
  // lock and the main thread reads them after the joins.
  std::vector<std::vector<std::string>> problems(kThreads);

  // One call, as a generated client makes it: metadata, context, invoke.
  auto call = [](client::Connector& connector, int thread, int i, std::vector<std::string>& found) {
    const std::string id = std::to_string(thread) + "-" + std::to_string(i);
    connector.SetConnectionMetadata({{std::string(client::kRestMetadataKey), CallMetadata(thread)}});
    const auto context = connector.NewExecutionContext();
    const auto input = plix::data::NewStructValue("operation-input", {{"id", plix::data::NewStringValue(id)}});
    const auto result = connector.GetApiProvider()->Invoke("com.zandor.test", "call", input, context);
    const auto echo = EchoOf(result);
    // Stops here because the checks below read the echo.
    if (!echo) return found.push_back(id + ": no reply");
    if (echo->path != "/t" + std::to_string(thread) + "/calls/" + id) found.push_back(id + ": path " + echo->path);
    // The id fills the path and is also sent in the body, so both are compared with this call's
    // input.
    if (echo->body != R"({"id":")" + id + R"("})") found.push_back(id + ": body " + echo->body);
    if (echo->opId != context->ApplicationContext()->GetProperty("opId")) found.push_back(id + ": other opId");
    // Compared with the token in this call's own context, not the wrapper's current one, which the
    // renewer may have replaced in the meantime.
    if (echo->token != TokenOf(context->SecurityContext())) found.push_back(id + ": token " + echo->token);
  };

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // `t` is copied because the loop goes on changing it; the rest is captured by reference and
    // stays alive until the joins below.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kCalls; ++i) {
        // Half the threads go through the wrapper itself, half through a
        // connector taken from it, as the two kinds of handlers do.
        if (t % 2 == 0) {
          call(wrapper, t, i, problems[t]);
        } else {
          // Taken anew for every call, so these threads also pick up renewed tokens as they go.
          auto own = wrapper.Connector();
          call(*own, t, i, problems[t]);
        }
      }
    });
  }
  std::thread renewer([&] {
    while (!callsDone) {
      if (auto renewed = wrapper.authenticate(); !renewed) ADD_FAILURE() << renewed.error();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  for (auto& thread : threads) thread.join();
  // The order matters: the callers finish first, so renewals overlap their calls, then the flag
  // ends the renewer's loop, without which its join would never return.
  callsDone = true;
  renewer.join();

  for (int t = 0; t < kThreads; ++t) {
    // The message, and with it front(), is evaluated only when the check fails, that is, when the
    // list has an entry.
    EXPECT_TRUE(problems[t].empty()) << "thread " << t << ": " << problems[t].front();
  }
  // 8 x 25 = 200 requests: no call was lost and none was sent twice.
  EXPECT_EQ(service.Requests().size(), static_cast<std::size_t>(kThreads * kCalls));
  // The first exchange accounts for one request, so a second proves that the token was renewed
  // during the run.
  EXPECT_GT(console.Server().Requests().size(), 1u);
}

// A call through the wrapper leaves nothing of its thread behind: once the
// token is renewed, no connector of a thread that is gone holds the old one.
TEST(ConnectorWrapperTest, AThreadsCallLeavesNoConnectorBehind) {
  Console console;
  LocalServer service(
      [](const httplib::Request&, httplib::Response& res) { res.set_content(R"({"path":"/"})", "application/json"); });
  auto first = NewClientConnectorByRefreshToken("good", service.BaseUrl(), console.Url());
  ASSERT_TRUE(first.has_value()) << first.error();
  // The connector is moved out of `first`; a pointer left there would keep the old token's context
  // alive and defeat the last check.
  ConnectorWrapper wrapper(*std::move(first), "good", "org-1", service.BaseUrl(), console.Url());
  // A weak pointer watches the old context without owning it, so it expires once the last real
  // owner lets go.
  const std::weak_ptr<plix::security::SecurityContextPtr::element_type> oldToken = wrapper.SecurityContext();

  std::thread caller([&] {
    wrapper.SetConnectionMetadata({{std::string(client::kRestMetadataKey), CallMetadata(0)}});
    const auto context = wrapper.NewExecutionContext();
    const auto input = plix::data::NewStructValue("operation-input", {{"id", plix::data::NewStringValue("c-1")}});
    const auto result = wrapper.GetApiProvider()->Invoke("com.zandor.test", "call", input, context);
    EXPECT_TRUE(EchoOf(result).has_value());
  });
  // The call's context, input and result are locals of the thread and end with it. After the join,
  // only something kept on the thread's behalf could still own the old context.
  caller.join();
  ASSERT_EQ(service.Requests().size(), 1u);

  // The renewal makes the wrapper drop its own hold on the old context, so whatever keeps it alive
  // after this line is a leftover of the call.
  ASSERT_TRUE(wrapper.authenticate().has_value());
  EXPECT_TRUE(oldToken.expired());
}

}  // namespace
}  // namespace qel
