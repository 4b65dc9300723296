/*
 * Runs the REST request serializer over tables of operation inputs and checks the URL, JSON body,
 * headers or error that come out. A row pairs a field table with a Layout; Metadata turns the
 * Layout into OperationRestMetadata, Input wraps the fields in a structure, and both go to
 * SerializeInput. The later tests go through SerializeRequests instead, which also takes an
 * execution context and adds authentication headers drawn from its security context. The loops put
 * the row name in a scoped trace, so a failed check says which row it came from.
 */
#include "runtime/data/serializers/rest/request_serializer.hpp"

#include <gtest/gtest.h>

#include <cstdint>

#include "runtime/bindings/binding_types.hpp"
#include "runtime/core/execution_context.hpp"
#include "runtime/data/data_values.hpp"

namespace plix::rest {
namespace {

using data::DataValuePtr;
using protocol::OperationRestMetadata;
using protocol::OperationRestMetadataFields;

DataValuePtr Str(std::string s) { return data::NewStringValue(std::move(s)); }
// Without an argument this gives an unset optional, which the rows below expect to be dropped from
// the query, the headers and an object body, but written as null when it is the whole body.
DataValuePtr Opt(DataValuePtr v = nullptr) { return data::NewOptionalValue(std::move(v)); }

std::shared_ptr<data::ListValue> Strings(std::initializer_list<const char*> items) {
  auto list = data::NewListValue();
  for (const char* item : items) list->Add(Str(item));
  return list;
}

// The runtime error key of a failure, or "" for a plain error.
std::string KeyOf(const SerializationError& error) {
  // SerializationError is a variant, and get_if gives null when it holds something other than
  // l10n::Error. Failures with and without a key can therefore share one table column.
  const auto* runtime = std::get_if<l10n::Error>(&error);
  return runtime != nullptr ? runtime->ID() : "";
}

// A nested record type "config" with the string field "name", reached by
// reference as the input field "config" and by optional reference as
// "maybe_config", and by an optional of the structure type itself as
// "direct_config".
protocol::BindingTypeMap NestedFields() {
  // Static because the resolver lambda below captures nothing and may run after this function has
  // returned; an ordinary local could not be used in it.
  static const bindings::StructTypePtr config =
      bindings::NewStructType("config", {{"name", bindings::NewStringType()}}, nullptr, {{"name", "Name"}});
  auto reference = bindings::NewReferenceType([] { return config; });
  // These types let a dotted path be followed: config.name steps into the structure and ends at
  // its string, while org is a plain string, so org.x leads nowhere. Single-segment fields such as
  // limit or blob need no entry, as the rows using them show.
  return {
      {"config", reference},
      {"maybe_config", bindings::NewOptionalType(reference)},
      {"direct_config", bindings::NewOptionalType(config)},
      {"org", bindings::NewStringType()},
  };
}

// Where each input field goes; set with the chained setters below.
struct Layout {
  using Names = std::map<std::string, std::string>;
  // The key is the path of the input field, dotted for a nested one, and the value is the name
  // used in the request. Query {blob, b} gives the parameter b, and Path {config.name, org} fills
  // the {org} placeholder.
  Names path, query, headers;
  // Fields written as members of a JSON object, whereas bodyParam names the one field whose value
  // becomes the entire body.
  std::vector<std::string> bodyFields;
  std::string bodyParam;

  Layout Path(Names names) const { return With(&Layout::path, std::move(names)); }
  Layout Query(Names names) const { return With(&Layout::query, std::move(names)); }
  Layout Headers(Names names) const { return With(&Layout::headers, std::move(names)); }
  Layout Body(std::vector<std::string> fields) const { return With(&Layout::bodyFields, std::move(fields)); }
  Layout BodyParam(std::string name) const { return With(&Layout::bodyParam, std::move(name)); }

 private:
  // Works on a copy, so the setters are const and can be chained on a temporary Layout(). T is
  // deduced from both the member pointer and the value, so the two must have the same type.
  template <class T>
  Layout With(T Layout::* member, T value) const {
    Layout copy = *this;
    copy.*member = std::move(value);
    return copy;
  }
};

OperationRestMetadata Metadata(const Layout& layout) {
  OperationRestMetadataFields f;
  f.fields = NestedFields();
  // A body field keeps its own name in the JSON. A field sent elsewhere appears in the body only
  // if its row lists it here too, as org does in the first case.
  for (const auto& name : layout.bodyFields) f.fieldNameMap[name] = name;
  f.pathParamsNameMap = layout.path;
  f.queryParamsNameMap = layout.query;
  f.headerParamsNameMap = layout.headers;
  f.bodyParamActualName = layout.bodyParam;
  f.httpMethod = "GET";
  // The {org} placeholder stays in the URL as written unless a path entry fills it, which is why
  // many rows expect /orgs/{org}/things.
  f.urlTemplate = "/orgs/{org}/things";
  return OperationRestMetadata(std::move(f));
}

std::shared_ptr<data::StructValue> Input(data::FieldTable fields) {
  return data::NewStructValue("operation-input", std::move(fields));
}

// Compares URL, body and headers as whole values, so an extra parameter or a stray header fails a
// row as surely as a missing one.
TEST(SerializeInputTest, LaysOutPathQueryHeadersAndBody) {
  struct Case {
    const char* name;
    data::FieldTable input;
    Layout layout;
    std::string urlPath;
    std::string body;
    // The default lets rows without header parameters stop after the body and still assert that no
    // headers are produced.
    HeaderMap headers = {};
  };
  // Base64 of these two bytes is aGk=, and the padding sign is percent-encoded in the query,
  // giving aGk%3D.
  const data::Bytes hi{'h', 'i'};
  // Expected queries and JSON objects are in name order, not row order: force comes before limit,
  // and {b, a} is written as a, b. A whole double keeps a fraction, so 5 becomes 5.0. A list is
  // first turned into JSON text, ["a","b"], and then percent-encoded as one value. The invalid
  // byte 0xff becomes U+FFFD, whose UTF-8 bytes are EF BF BD.
  const Case cases[] = {
      {"path field in body too, unset query left out",
       {{"org", Str("o1")}, {"filter", Opt()}},
       Layout().Path({{"org", "org"}}).Query({{"filter", "filter"}}).Body({"org", "filter"}),
       "/orgs/o1/things",
       R"({"org":"o1"})"},
      {"no listed fields give an empty object", {{"org", Str("o1")}}, Layout(), "/orgs/{org}/things", "{}"},
      {"body parameter holding an unset optional",
       {{"spec", Opt()}},
       Layout().BodyParam("spec"),
       "/orgs/{org}/things",
       "null"},
      {"body parameter holding a structure",
       {{"spec", data::NewStructValue("s", {{"b", data::NewIntegerValue(1)}, {"a", Str("x")}})}},
       Layout().BodyParam("spec"),
       "/orgs/{org}/things",
       R"({"a":"x","b":1})"},
      {"optional integer, empty string left out, false kept",
       {{"limit", Opt(data::NewIntegerValue(5))}, {"name", Opt(Str(""))}, {"force", data::NewBooleanValue(false)}},
       Layout().Query({{"limit", "limit"}, {"name", "name"}, {"force", "force"}}),
       "/orgs/{org}/things?force=false&limit=5",
       "{}"},
      {"doubles as the JSON encoder writes them",
       {{"a", data::NewDoubleValue(2.5)}, {"b", data::NewDoubleValue(5)}},
       Layout().Query({{"a", "a"}, {"b", "b"}}),
       "/orgs/{org}/things?a=2.5&b=5.0",
       "{}"},
      {"a list is one parameter holding its JSON text",
       {{"ids", Strings({"a", "b"})}},
       Layout().Query({{"ids", "ids"}}),
       "/orgs/{org}/things?ids=%5B%22a%22%2C%22b%22%5D",
       "{}"},
      {"blob as Base64, secret as itself",
       {{"blob", data::NewBlobValue(hi)}, {"secret", data::NewSecretValue("s3")}},
       Layout().Query({{"blob", "b"}, {"secret", "s"}}),
       "/orgs/{org}/things?b=aGk%3D&s=s3",
       "{}"},
      {"path value with a slash stays one segment",
       {{"org", Str("a/b c")}},
       Layout().Path({{"org", "org"}}),
       "/orgs/a%2Fb%20c/things",
       "{}"},
      {"invalid UTF-8 comes out replaced",
       {{"q", Str("a\xff")}},
       Layout().Query({{"q", "q"}}),
       "/orgs/{org}/things?q=a%EF%BF%BD",
       "{}"},
      {"field the input lacks is left out everywhere",
       {},
       Layout().Path({{"org", "org"}}).Query({{"missing", "m"}}).Body({"org"}),
       "/orgs/{org}/things",
       "{}"},
      {"header parameters",
       {{"ct", Str("text/plain")}, {"unset", Opt()}},
       Layout().Headers({{"ct", "content-type"}, {"unset", "x-unset"}}),
       "/orgs/{org}/things",
       "{}",
       {{"content-type", "text/plain"}}},
      {"nested field through a reference",
       {{"config", data::NewStructValue("config", {{"name", Str("n1")}})}},
       Layout().Path({{"config.name", "org"}}),
       "/orgs/n1/things",
       "{}"},
      {"nested field through a set optional",
       {{"maybe_config", Opt(data::NewStructValue("config", {{"name", Str("n2")}}))}},
       Layout().Path({{"maybe_config.name", "org"}}),
       "/orgs/n2/things",
       "{}"},
      {"nested field through an optional of the structure type itself",
       {{"direct_config", Opt(data::NewStructValue("config", {{"name", Str("n3")}}))}},
       Layout().Path({{"direct_config.name", "org"}}),
       "/orgs/n3/things",
       "{}"},
      {"unset optional on the way leaves the placeholder",
       {{"maybe_config", Opt()}},
       Layout().Path({{"maybe_config.name", "org"}}),
       "/orgs/{org}/things",
       "{}"},
      {"unknown first segment is skipped like a missing field",
       {{"org", Str("o1")}},
       Layout().Path({{"nope.name", "org"}}),
       "/orgs/{org}/things",
       "{}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto metadata = Metadata(c.layout);
    auto request = SerializeInput(*Input(c.input), &metadata);
    // ASSERT leaves the test function at once, since the checks below cannot read a request from a
    // failed result; the remaining rows are then not run.
    ASSERT_TRUE(request.has_value()) << ErrorText(request.error());
    EXPECT_EQ(request->URLPath(), c.urlPath);
    EXPECT_EQ(request->RequestBody(), c.body);
    EXPECT_EQ(request->InputHeaders(), c.headers);
  }
}

// Failures come in two forms: a runtime error with a key, and a plain error that has text alone.
TEST(SerializeInputTest, FailuresCarryTheirKeys) {
  struct Case {
    const char* name;
    data::FieldTable input;
    Layout layout;
    std::string key;
    std::string text;
  };
  // A missing plain body parameter fails with the field lookup's own error, which has no key,
  // whereas a dotted one fails while its path is followed: nope is not a known field, and org is a
  // string with nothing inside. Unlike the path parameter nope.name above, which is skipped, a
  // body parameter has to resolve. NaN fails because JSON has no number for it.
  const Case cases[] = {
      {"structure as a query parameter",
       {{"s", data::NewStructValue("x")}},
       Layout().Query({{"s", "s"}}),
       "plix.data.serializers.rest.unsupported_data_value",
       "Data value of type 'STRUCTURE' is not supported to be serialized as part of REST request URL"},
      {"void as a path parameter",
       {{"org", data::NewVoidValue()}},
       Layout().Path({{"org", "org"}}),
       "plix.data.serializers.rest.unsupported_data_value",
       "Data value of type 'VOID' is not supported to be serialized as part of REST request URL"},
      {"missing body parameter", {}, Layout().BodyParam("spec"), "", "plix.data.structure.getfield.unknown spec"},
      {"nested body parameter with an unknown first segment",
       {},
       Layout().BodyParam("nope.x"),
       "plix.data.serializers.rest.nested.invalid.args",
       "Parameter nope.x doesnot have valid binding to be returned."},
      {"nested body parameter through a plain string",
       {{"org", Str("o")}},
       Layout().BodyParam("org.x"),
       "plix.data.serializers.rest.nested.invalid.args",
       "Parameter org.x doesnot have valid binding to be returned."},
      {"NaN in the body",
       {{"d", data::NewDoubleValue(std::numeric_limits<double>::quiet_NaN())}},
       Layout().Body({"d"}),
       "plix.data.serializers.json.marshall.error",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto metadata = Metadata(c.layout);
    auto request = SerializeInput(*Input(c.input), &metadata);
    ASSERT_FALSE(request.has_value());
    EXPECT_EQ(KeyOf(request.error()), c.key);
    // The NaN row gives no text and so pins only the key, leaving the wording of the encoder's
    // message free.
    if (!c.text.empty()) {
      EXPECT_EQ(ErrorText(request.error()), c.text);
    }
  }
}

// Metadata is passed by pointer, so null can reach the serializer; the expected answer is an error
// with its own key.
TEST(SerializeInputTest, NoMetadataIsAnError) {
  auto request = SerializeInput(*Input({}), nullptr);
  ASSERT_FALSE(request.has_value());
  EXPECT_EQ(KeyOf(request.error()), "plix.data.serializers.rest.metadata.value.nil");
  EXPECT_EQ(ErrorText(request.error()), "Rest metadata cannot be nil");
}

// The same OauthSecurityContext class serves the session and password rows too, since the schemeId
// property, not the class, decides which header is expected.
core::ExecutionContextPtr ContextWith(security::SecurityProperties properties) {
  return core::NewExecutionContext(nullptr, std::make_shared<security::OauthSecurityContext>(std::move(properties)));
}

TEST(SerializeRequestsTest, AuthenticationHeadersFollowTheScheme) {
  using security::SecurityProperties;
  // The property values are held in std::any, which keeps the exact type it is given. A bare
  // literal would be stored as const char*, not std::string, hence the explicit strings here and
  // in the rows.
  const std::string userPass(security::kUserPassSchemeId);
  const std::string session(security::kSessionIdSchemeId);
  const std::string oauth(security::kOauthSchemeId);
  struct Case {
    const char* name;
    core::ExecutionContextPtr context;
    HeaderMap headers;
  };
  // Basic credentials are the Base64 of name, colon and password: u:p gives dTpw. A password entry
  // holding an empty std::any counts as an empty password, so "user:" gives dXNlcjo=. With no
  // execution context, or one without a security context, the request still succeeds and carries
  // no header.
  const Case cases[] = {
      {"no execution context", nullptr, {}},
      {"no security context", core::NewExecutionContext(nullptr, nullptr), {}},
      {"OAuth token",
       ContextWith({{"schemeId", oauth}, {"accessToken", std::string("tok")}}),
       {{"dalo-auth-token", "tok"}}},
      {"session id",
       ContextWith({{"schemeId", session}, {"sessionId", std::string("sid")}}),
       {{"zandor-api-session-id", "sid"}}},
      {"user and password",
       ContextWith({{"schemeId", userPass}, {"userName", std::string("u")}, {"password", std::string("p")}}),
       {{"Authorization", "Basic dTpw"}}},
      {"password present without a value",
       ContextWith({{"schemeId", userPass}, {"userName", std::string("user")}, {"password", std::any()}}),
       {{"Authorization", "Basic dXNlcjo="}}},
  };
  // An empty Layout maps no input field to a header, so the headers seen below come from the
  // security context alone.
  const auto metadata = Metadata(Layout());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto request = SerializeRequests(*Input({}), c.context.get(), &metadata);
    ASSERT_TRUE(request.has_value()) << ErrorText(request.error());
    EXPECT_EQ(request->InputHeaders(), c.headers);
  }
}

// Both a header parameter and the scheme supply dalo-auth-token here, and the scheme's value has
// to win. Merging the two sets of headers in the opposite order would let an input field replace
// the caller's token.
TEST(SerializeRequestsTest, AuthenticationHeaderReplacesAHeaderParameterOfItsName) {
  const auto metadata = Metadata(Layout().Headers({{"token", "dalo-auth-token"}, {"other", "x-other"}}));
  const auto context =
      ContextWith({{"schemeId", std::string(security::kOauthSchemeId)}, {"accessToken", std::string("real")}});
  auto request = SerializeRequests(*Input({{"token", Str("forged")}, {"other", Str("o")}}), context.get(), &metadata);
  ASSERT_TRUE(request.has_value()) << ErrorText(request.error());
  // Comparing the whole map also shows that x-other, which collides with nothing, is kept.
  EXPECT_EQ(request->InputHeaders(), (HeaderMap{{"dalo-auth-token", "real"}, {"x-other", "o"}}));
}

// A security context that is present but unusable makes the request fail, unlike an absent one,
// which goes through without headers.
TEST(SerializeRequestsTest, BadSecurityContextsFail) {
  const std::string oauth(security::kOauthSchemeId);
  struct Case {
    const char* name;
    security::SecurityProperties properties;
    std::string text;
  };
  // A known scheme needs its own property, present and holding a std::string, so the int64 token
  // is refused by type. An unknown or absent schemeId gets a message listing the accepted ones.
  const Case cases[] = {
      {"token absent", {{"schemeId", oauth}}, "accessToken is not present in the security context"},
      {"token not text",
       {{"schemeId", oauth}, {"accessToken", std::int64_t{5}}},
       "Invalid type for accessToken, expected type string, actual type int64"},
      {"unknown scheme",
       {{"schemeId", std::string("basic")}},
       "Invalid authentication scheme ID, expected one of [com.zandor.plix.std.security.user_pass, "
       "com.zandor.plix.std.security.session_id, com.zandor.plix.std.security.oauth], actual value basic"},
      {"no scheme",
       {},
       "Invalid authentication scheme ID, expected one of [com.zandor.plix.std.security.user_pass, "
       "com.zandor.plix.std.security.session_id, com.zandor.plix.std.security.oauth], actual value <nil>"},
  };
  const auto metadata = Metadata(Layout());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Kept in a variable so that the context outlives the raw pointer handed to SerializeRequests.
    const auto context = ContextWith(c.properties);
    auto request = SerializeRequests(*Input({}), context.get(), &metadata);
    ASSERT_FALSE(request.has_value());
    EXPECT_EQ(ErrorText(request.error()), c.text);
  }
}

}  // namespace
}  // namespace plix::rest
