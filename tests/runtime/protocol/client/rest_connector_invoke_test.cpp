#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "runtime/data/serializers/cleanjson/json_to_data_value_decoder.hpp"
#include "runtime/core/application_context.hpp"
#include "runtime/data/data_values.hpp"
#include "runtime/lib/rest/support/local_server.hpp"
#include "runtime/lib/rest/support/raw_capture_server.hpp"
#include "runtime/protocol/client/rest_connector.hpp"
#include "runtime/protocol/client/rest_user_agent.hpp"
#include "runtime/protocol/operation_rest_metadata.hpp"
#include "runtime/security/security_context.hpp"
#include "runtime/support/log_capture.hpp"

namespace plix::protocol::client {
namespace {

using namespace std::chrono_literals;
using rest::testing::LocalServer;
using rest::testing::SelfSignedCertificate;

// "PATCH /orgs/{org}/things/{thing}?force=..." with the body parameter "spec".
OperationRestMetadata PatchThing() {
  OperationRestMetadataFields f;
  f.fields = {{"org", bindings::NewStringType()},
              {"thing", bindings::NewStringType()},
              {"force", bindings::NewOptionalType(bindings::NewBooleanType())},
              {"spec", bindings::NewDynamicStructType({}, "REST")}};
  f.fieldNameMap = {{"org", "Org"}, {"thing", "Thing"}, {"force", "Force"}, {"spec", "Spec"}};
  f.pathParamsNameMap = {{"org", "org"}, {"thing", "thing"}};
  f.queryParamsNameMap = {{"force", "force"}};
  f.bodyParamActualName = "spec";
  f.httpMethod = "PATCH";
  f.urlTemplate = "/orgs/{org}/things/{thing}";
  return OperationRestMetadata(std::move(f));
}

// "GET /items" with optional header and query parameters.
OperationRestMetadata GetItems(std::map<std::string, std::string> headers = {}) {
  OperationRestMetadataFields f;
  f.headerParamsNameMap = std::move(headers);
  f.queryParamsNameMap = {{"filter", "filter"}};
  f.httpMethod = "GET";
  f.urlTemplate = "/items";
  return OperationRestMetadata(std::move(f));
}

data::DataValuePtr ThingInput() {
  auto spec =
      data::NewStructValue("spec", {{"name", data::NewStringValue("n<1>")}, {"size", data::NewIntegerValue(3)}});
  return data::NewStructValue("operation-input", {{"org", data::NewStringValue("o 1")},
                                                  {"thing", data::NewStringValue("a/b")},
                                                  {"force", data::NewOptionalValue(data::NewBooleanValue(true))},
                                                  {"spec", spec}});
}

data::DataValuePtr EmptyInput(data::FieldTable fields = {}) {
  return data::NewStructValue("operation-input", std::move(fields));
}

std::shared_ptr<RestConnector> Connector(const std::string& url, rest::HttpClientSettings settings = {}) {
  auto connector = NewRestConnector(url, rest::HttpClient(std::move(settings)));
  connector->SetSecurityContext(security::NewOauthSecurityContext("tok-1"));
  return connector;
}

core::MethodResult Call(RestConnector& connector, const OperationRestMetadata& metadata,
                        const data::DataValuePtr& input) {
  connector.SetConnectionMetadata({{std::string(kRestMetadataKey), metadata}});
  return connector.GetApiProvider()->Invoke("com.zandor.test", "op", input, connector.NewExecutionContext());
}

std::string ErrorName(const core::MethodResult& result) { return result.Error() ? result.Error()->Name() : "<none>"; }

// The id of the error value's one message.
std::string MessageId(const core::MethodResult& result) {
  if (!result.Error()) return "<no error>";
  const auto messages = data::As<data::ListValue>(*result.Error()->Field("messages"));
  if (!messages || messages->Size() != 1) return "<not one message>";
  return data::As<data::StructValue>(messages->Get(0))->String("id").value_or("<no id>");
}

// The default text of the error value's message at `index`.
std::string MessageText(const core::MethodResult& result, std::size_t index = 0) {
  if (!result.Error()) return "";
  const auto messages = data::As<data::ListValue>(*result.Error()->Field("messages"));
  if (!messages || messages->Size() <= index) return "";
  return data::As<data::StructValue>(messages->Get(index))->String("default_message").value_or("");
}

// The ids of the error value's messages, in order.
std::vector<std::string> MessageIds(const core::MethodResult& result) {
  std::vector<std::string> ids;
  if (!result.Error()) return ids;
  const auto messages = data::As<data::ListValue>(*result.Error()->Field("messages"));
  if (!messages) return ids;
  for (const auto& m : messages->List()) ids.push_back(data::As<data::StructValue>(m)->String("id").value_or(""));
  return ids;
}

void Json(const httplib::Request&, httplib::Response& res) { res.set_content(R"({"ok":true})", "application/json"); }

TEST(RestConnectorInvokeTest, RequestGoesOutAsTheMetadataLaysItOut) {
  LocalServer server(Json);
  auto connector = Connector(server.BaseUrl());
  auto result = Call(*connector, PatchThing(), ThingInput());
  ASSERT_TRUE(result.IsSuccess()) << MessageId(result);

  const auto request = server.Requests().at(0);
  EXPECT_EQ(request.method, "PATCH");
  EXPECT_EQ(request.target, "/orgs/o%201/things/a%2Fb?force=true");
  EXPECT_EQ(request.body, R"({"name":"n\u003c1\u003e","size":3})");
  EXPECT_EQ(request.Header("Dalo-Auth-Token"), "tok-1");
  EXPECT_EQ(request.Header("Content-Type"), "application/json");
  EXPECT_EQ(request.Header("User-Agent"), RestUserAgent());
  EXPECT_EQ(request.Header("Plix-Ctx-Opid").size(), 36u);
  EXPECT_TRUE(RestUserAgent().starts_with("pLIX/2.100.0 ")) << RestUserAgent();
  EXPECT_TRUE(RestUserAgent().ends_with(" (linux; amd64)")) << RestUserAgent();
}

TEST(RestConnectorInvokeTest, EveryCallCarriesAFreshOperationId) {
  LocalServer server(Json);
  auto connector = Connector(server.BaseUrl());
  ASSERT_TRUE(Call(*connector, GetItems(), EmptyInput()).IsSuccess());
  ASSERT_TRUE(Call(*connector, GetItems(), EmptyInput()).IsSuccess());
  const auto requests = server.Requests();
  EXPECT_NE(requests[0].Header("Plix-Ctx-Opid"), requests[1].Header("Plix-Ctx-Opid"));
  // A GET carries its JSON body too.
  EXPECT_EQ(requests[0].Header("Content-Length"), "2");
}

TEST(RestConnectorInvokeTest, HeaderRules) {
  LocalServer server(Json);
  struct Case {
    const char* name;
    std::function<void(RestConnector&)> setUp;
    OperationRestMetadata metadata;
    data::FieldTable input;
    std::vector<std::pair<std::string, std::string>> expected;  // "" means absent
  };
  const Case cases[] = {
      {"header parameter named content-type replaces the default",
       [](RestConnector&) {},
       GetItems({{"ct", "content-type"}}),
       {{"ct", data::NewStringValue("text/csv")}},
       {{"Content-Type", "text/csv"}}},
      {"default content type can be switched off",
       [](RestConnector& c) { c.SetEnableDefaultContentType(false); },
       GetItems(),
       {},
       {{"Content-Type", ""}}},
      {"no security context, no credentials",
       [](RestConnector& c) { c.SetSecurityContext(nullptr); },
       GetItems(),
       {},
       {{"Dalo-Auth-Token", ""}, {"Authorization", ""}}},
      {"session context sends the session header",
       [](RestConnector& c) {
         c.SetSecurityContext(std::make_shared<security::OauthSecurityContext>(security::SecurityProperties{
             {"schemeId", std::string(security::kSessionIdSchemeId)}, {"sessionId", std::string("sid-9")}}));
       },
       GetItems(),
       {},
       {{"Zandor-Api-Session-Id", "sid-9"}, {"Dalo-Auth-Token", ""}}},
      {"application context properties become headers",
       [](RestConnector& c) {
         c.SetApplicationContext(core::NewApplicationContext(
             {{"user-agent", "tool/1"}, {"accept-language", "de"}, {"Tenant", "t1"}, {"nothing", std::nullopt}}));
       },
       GetItems(),
       {},
       {{"User-Agent", "tool/1 " + RestUserAgent()},
        {"Accept-Language", "de"},
        {"Plix-Ctx-Tenant", "t1"},
        {"Plix-Ctx-Nothing", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto connector = Connector(server.BaseUrl());
    c.setUp(*connector);
    ASSERT_TRUE(Call(*connector, c.metadata, EmptyInput(c.input)).IsSuccess());
    const auto request = server.Requests().back();
    for (const auto& [name, value] : c.expected) {
      if (value.empty()) {
        EXPECT_FALSE(request.HasHeaderIgnoringCase(name)) << name;
      } else {
        EXPECT_EQ(request.Header(name), value) << name;
      }
    }
  }
}

TEST(RestConnectorInvokeTest, BaseUrlIsJoinedByPlainConcatenation) {
  LocalServer server(Json);
  auto connector = Connector(server.BaseUrl() + "/");
  ASSERT_TRUE(Call(*connector, GetItems(), EmptyInput()).IsSuccess());
  EXPECT_EQ(server.Requests().at(0).target, "//items");
}

TEST(RestConnectorInvokeTest, RepliesBecomeResultsOrStandardErrors) {
  struct Case {
    int status;
    std::string body;
    data::DataType output;  // of a success
    std::string error;      // the error value's name, "" for success
    std::string messageId;  // of a failure made by the connector
  };
  const Case cases[] = {
      {200, R"({"id":"s1"})", data::DataType::Structure, "", ""},
      {201, R"([1,2])", data::DataType::List, "", ""},
      {204, "", data::DataType::Void, "", ""},
      {404, R"({"message":"no such SDDC"})", {}, "com.zandor.plix.std.errors.not_found", "<not one message>"},
      {502, "", {}, "com.zandor.plix.std.errors.internal_server_error", "<not one message>"},
      {200,
       "<html>proxy</html>",
       {},
       "com.zandor.plix.std.errors.internal_server_error",
       "plix.protocol.client.response.unmarshall.error"},
      {500,
       "<html>proxy</html>",
       {},
       "com.zandor.plix.std.errors.internal_server_error",
       "plix.protocol.client.response.unmarshall.error"},
      {200,
       "  \n",
       {},
       "com.zandor.plix.std.errors.internal_server_error",
       "plix.protocol.client.response.unmarshall.error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
    LocalServer server([&](const httplib::Request&, httplib::Response& res) {
      res.status = c.status;
      if (!c.body.empty()) res.set_content(c.body, "application/json");
    });
    // A 502 is tried again (the HTTP client's tests cover that); here only
    // the final reply counts.
    rest::HttpClientSettings noRetries;
    noRetries.transientRetry.maxAttempts = 1;
    auto connector = Connector(server.BaseUrl(), noRetries);
    const auto result = Call(*connector, GetItems(), EmptyInput());
    if (c.error.empty()) {
      ASSERT_TRUE(result.IsSuccess()) << ErrorName(result) << " " << MessageId(result);
      ASSERT_NE(result.Output(), nullptr);
      EXPECT_EQ(result.Output()->Type(), c.output);
      continue;
    }
    ASSERT_FALSE(result.IsSuccess());
    EXPECT_EQ(result.Output(), nullptr);
    EXPECT_EQ(ErrorName(result), c.error);
    EXPECT_EQ(MessageId(result), c.messageId);
  }
}

TEST(RestConnectorInvokeTest, NotFoundCarriesTheReplyBodyAsData) {
  LocalServer server([](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content(R"({"message":"no such SDDC"})", "application/json");
  });
  auto connector = Connector(server.BaseUrl());
  const auto result = Call(*connector, GetItems(), EmptyInput());
  ASSERT_FALSE(result.IsSuccess());
  const auto body = data::As<data::StructValue>(*result.Error()->Field("data"));
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->String("message"), "no such SDDC");
}

TEST(RestConnectorInvokeTest, TransportFailuresBecomeTheirStandardErrors) {
  SelfSignedCertificate certificate;
  LocalServer tlsServer(Json, &certificate);
  LocalServer slowServer([](const httplib::Request&, httplib::Response& res) {
    std::this_thread::sleep_for(1s);
    Json({}, res);
  });
  rest::testing::SilentListener silent;
  rest::testing::RawCaptureServer truncating("HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n{\"cut\":");
  rest::HttpClientSettings limited;
  limited.timeout = 200ms;
  rest::HttpClientSettings shortConnect;
  shortConnect.connectTimeout = 200ms;
  rest::HttpClientSettings trusting;
  trusting.caFile = certificate.PemPath();
  LocalServer bigServer([](const httplib::Request&, httplib::Response& res) {
    res.set_content("[" + std::string(4096, '1') + "]", "application/json");
  });
  rest::HttpClientSettings smallReplies;
  smallReplies.maxReplyBytes = 1024;
  // Small in bytes, past the value limit of a decoded reply.
  LocalServer manyValuesServer([](const httplib::Request&, httplib::Response& res) {
    std::string list = "[0";
    for (std::size_t i = 0; i < cleanjson::kMaxJsonValues; ++i) list += ",0";
    res.set_content(list + "]", "application/json");
  });

  // Each failure: its standard error and message, then its full text under
  // a key of its kind, naming the method, the URL and what happened.
  struct Case {
    const char* name;
    std::string url;
    rest::HttpClientSettings settings;
    std::string error;
    std::string messageId;
    std::string textStart = "";
    std::string detailId = "";
    std::string detailText = "";
  };
  const std::string refusedPort = std::to_string(rest::testing::RefusedPort());
  const std::string refusedUrl = "http://127.0.0.1:" + refusedPort;
  const std::string transport = "plix.protocol.client.transport.";
  const Case cases[] = {
      {"refused connection",
       refusedUrl,
       {},
       "com.zandor.plix.std.errors.service_unavailable",
       "plix.server.unavailable",
       "Service not available",
       transport + "refused",
       "GET \"" + refusedUrl + "/items\": connection refused"},
      {"server slower than the time limit", slowServer.BaseUrl(), limited, "com.zandor.plix.std.errors.invalid_request",
       "plix.protocol.client.request.error",
       "Error completing client request 'GET \"" + slowServer.BaseUrl() + "/items\": ", transport + "time_limit",
       "timed out after 0.2 s without a reply (the request time limit)"},
      {"handshake never completes", "https://127.0.0.1:" + std::to_string(silent.Port()), shortConnect,
       "com.zandor.plix.std.errors.timed_out", "plix.server.timedout", "Request Timed out",
       transport + "connect_timeout", "timed out after 0.2 s without a connection (the connect limit)"},
      {"untrusted certificate",
       tlsServer.BaseUrl(),
       {},
       "com.zandor.plix.std.errors.unauthenticated",
       "plix.security.authentication.certificate.invalid",
       "",
       transport + "certificate",
       "GET \"" + tlsServer.BaseUrl() + "/items\": "},
      {"reply broken off",
       truncating.BaseUrl(),
       {},
       "com.zandor.plix.std.errors.internal_server_error",
       "plix.protocol.client.response.error",
       "",
       transport + "response_body"},
      {"URL that does not parse",
       "http://[::1",
       {},
       "com.zandor.plix.std.errors.invalid_request",
       "plix.protocol.client.request.error",
       "",
       transport + "invalid_request"},
      {"reply beyond the size limit", bigServer.BaseUrl(), smallReplies, "com.zandor.plix.std.errors.invalid_request",
       "plix.protocol.client.request.error",
       "Error completing client request 'GET \"" + bigServer.BaseUrl() +
           "/items\": the reply is larger than 1024 bytes (the reply size limit)'",
       transport + "reply_too_large"},
      {"credentials in the URL stay out of the text",
       "http://user:secret@127.0.0.1:" + refusedPort,
       {},
       "com.zandor.plix.std.errors.service_unavailable",
       "plix.server.unavailable",
       "",
       transport + "refused",
       "GET \"" + refusedUrl + "/items\": connection refused"},
      {"reply beyond the value limit",
       manyValuesServer.BaseUrl(),
       {},
       "com.zandor.plix.std.errors.invalid_request",
       "plix.protocol.client.request.error",
       "Error completing client request 'GET \"" + manyValuesServer.BaseUrl() +
           "/items\": The JSON text holds more than " + std::to_string(cleanjson::kMaxJsonValues) +
           " values, the limit of one reply'"},
      {"trusted certificate", tlsServer.BaseUrl(), trusting, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto connector = Connector(c.url, c.settings);
    const auto result = Call(*connector, GetItems(), EmptyInput());
    if (c.error.empty()) {
      EXPECT_TRUE(result.IsSuccess()) << ErrorName(result) << " " << MessageId(result);
      continue;
    }
    EXPECT_EQ(ErrorName(result), c.error);
    // A failure of the transport carries its full text as a second message.
    std::vector<std::string> ids{c.messageId};
    if (!c.detailId.empty()) ids.push_back(c.detailId);
    EXPECT_EQ(MessageIds(result), ids);
    EXPECT_TRUE(MessageText(result).starts_with(c.textStart)) << MessageText(result);
    EXPECT_NE(MessageText(result, 1).find(c.detailText), std::string::npos) << MessageText(result, 1);
    EXPECT_EQ(MessageText(result, 1).find("secret"), std::string::npos) << MessageText(result, 1);
  }
}

TEST(RestConnectorInvokeTest, CallsThatCannotBeMadeFailBeforeSending) {
  rest::testing::RawCaptureServer server;
  struct Case {
    const char* name;
    std::optional<ConnectionMetadata> metadata;
    data::DataValuePtr input;
    std::string messageId;
  };
  const Case cases[] = {
      {"no connection metadata", std::nullopt, EmptyInput(), "plix.bindings.stub.rest_metadata.unavailable"},
      {"metadata without the REST entry", ConnectionMetadata{{"other", 1}}, EmptyInput(),
       "plix.bindings.stub.rest_metadata.unavailable"},
      {"REST entry of another type", ConnectionMetadata{{std::string(kRestMetadataKey), std::string("x")}},
       EmptyInput(), "plix.bindings.stub.rest_metadata.type.mismatch"},
      {"input that is not a structure", ConnectionMetadata{{std::string(kRestMetadataKey), GetItems()}},
       data::NewStringValue("x"), "plix.protocol.server.rest.response.not_structure"},
      {"input that does not serialize", ConnectionMetadata{{std::string(kRestMetadataKey), GetItems()}},
       EmptyInput({{"filter", data::NewStructValue("f")}}), "plix.data.serializers.json.marshall.error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto connector = Connector(server.BaseUrl());
    if (c.metadata) connector->SetConnectionMetadata(*c.metadata);
    const auto result = connector->Invoke("s", "m", c.input, nullptr);
    EXPECT_EQ(ErrorName(result), "com.zandor.plix.std.errors.invalid_request");
    EXPECT_EQ(MessageId(result), c.messageId);
  }
  EXPECT_TRUE(server.Requests().empty());
}

// An id of "." or ".." would name another resource once read as a dot
// segment; every other text, dots included, stays in its segment as sent.
TEST(RestConnectorInvokeTest, DotSegmentPathParametersAreRefusedBeforeSending) {
  LocalServer server(Json);
  struct Case {
    std::string org;
    std::string thing;
    std::string refusal;  // in the message; "" when the call goes out
    std::string target;
  };
  const Case cases[] = {
      {"o", "..", "Path parameter 'thing' cannot be '..'", ""},
      {"o", ".", "Path parameter 'thing' cannot be '.'", ""},
      {"..", "t", "Path parameter 'org' cannot be '..'", ""},
      {"o", "...", "", "/orgs/o/things/..."},
      {"o", ".a", "", "/orgs/o/things/.a"},
      {"o", "a..", "", "/orgs/o/things/a.."},
      {"o", "../x", "", "/orgs/o/things/..%2Fx"},
      {"o", "%2e%2e", "", "/orgs/o/things/%252e%252e"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.org + " " + c.thing);
    auto connector = Connector(server.BaseUrl());
    const auto sentBefore = server.Requests().size();
    auto input = EmptyInput({{"org", data::NewStringValue(c.org)},
                             {"thing", data::NewStringValue(c.thing)},
                             {"spec", data::NewStructValue("spec")}});
    const auto result = Call(*connector, PatchThing(), input);
    if (!c.refusal.empty()) {
      EXPECT_EQ(ErrorName(result), "com.zandor.plix.std.errors.invalid_request");
      EXPECT_EQ(MessageId(result), "plix.data.serializers.json.marshall.error");
      EXPECT_NE(MessageText(result).find(c.refusal), std::string::npos) << MessageText(result);
      EXPECT_EQ(server.Requests().size(), sentBefore);
      continue;
    }
    ASSERT_TRUE(result.IsSuccess()) << MessageText(result);
    EXPECT_EQ(server.Requests().back().target, c.target);
  }
}

// The log line names the URL as it went on the wire, not as it was built.
TEST(RestConnectorInvokeTest, RequestLogLineShowsTheUrlSent) {
  LocalServer server(Json);
  auto connector = Connector(server.BaseUrl());
  plix::testing::LogCapture log;
  // No "thing": its placeholder stays, and braces cannot go out unescaped.
  const auto result = Call(*connector, PatchThing(),
                           EmptyInput({{"org", data::NewStringValue("o")}, {"spec", data::NewStructValue("spec")}}));
  ASSERT_TRUE(result.IsSuccess()) << MessageText(result);
  const std::string text = log.Take();
  EXPECT_EQ(server.Requests().back().target, "/orgs/o/things/%7Bthing%7D");
  EXPECT_NE(text.find("url: \"" + server.BaseUrl() + "/orgs/o/things/%7Bthing%7D\""), std::string::npos) << text;
}

TEST(RestConnectorInvokeTest, SharedMetadataIsAcceptedAndNoContextIsMadeOnTheSpot) {
  LocalServer server(Json);
  auto connector = Connector(server.BaseUrl());
  connector->SetConnectionMetadata(
      {{std::string(kRestMetadataKey), std::make_shared<const OperationRestMetadata>(GetItems())}});
  const auto result = connector->Invoke("s", "m", EmptyInput(), nullptr);
  ASSERT_TRUE(result.IsSuccess()) << MessageId(result);
  EXPECT_EQ(server.Requests().at(0).Header("Dalo-Auth-Token"), "tok-1");
  EXPECT_EQ(server.Requests().at(0).Header("Plix-Ctx-Opid").size(), 36u);
}

}  // namespace
}  // namespace plix::protocol::client
