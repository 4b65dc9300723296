// URL paths and query strings of REST operations.

#include <gtest/gtest.h>

#include "runtime/protocol/operation_rest_metadata.hpp"

namespace plix::protocol {
namespace {

// The path placeholders are filled first, then the dispatch item and the query parameters are
// appended. The first item follows a '?' unless the template already has one: "/a?action=run" with
// k=v gives "/a?action=run&k=v".
TEST(GetUrlPath, FillsThePathAndBuildsTheQuery) {
  struct Case {
    std::string name;
    std::string urlTemplate;
    NameMap path;
    NameMap query;
    std::string dispatch;
    std::vector<std::string> expected;  // any one of them
  };
  // Values and query names are percent-encoded byte by byte, so the two bytes of one UTF-8
  // character give two escapes, while ~ - . _ stay as they are. The case with two query parameters
  // accepts both orders, since the order of a NameMap is not relied on.
  const Case cases[] = {
      {"path only", "/a/{x}/b/{y}", {{"x", "1"}, {"y", "2"}}, {}, "", {"/a/1/b/2"}},
      {"missing placeholder stays", "/a/{x}/b/{y}", {{"x", "1"}}, {}, "", {"/a/1/b/{y}"}},
      {"only the first occurrence", "/a/{x}/{x}", {{"x", "1"}}, {}, "", {"/a/1/{x}"}},
      {"template with a query", "/a?action=run", {}, {{"k", "v"}}, "", {"/a?action=run&k=v"}},
      {"dispatch item first", "/a", {}, {{"k", "v"}}, "action=x", {"/a?action=x&k=v"}},
      {"dispatch item alone", "/a", {}, {}, "action=x", {"/a?action=x"}},
      {"value is one segment", "/a/{x}", {{"x", "a/b"}}, {}, "", {"/a/a%2Fb"}},
      {"reserved characters encoded", "/a/{x}", {{"x", "?#% ~-._"}}, {}, "", {"/a/%3F%23%25%20~-._"}},
      {"utf-8 bytes encoded", "/a/{x}", {{"x", "\xc3\xa9"}}, {}, "", {"/a/%C3%A9"}},
      {"query value stays one parameter", "/a", {}, {{"q", "a b&c=d"}}, "", {"/a?q=a%20b%26c%3Dd"}},
      {"query name encoded", "/a", {}, {{"a b", "1"}}, "", {"/a?a%20b=1"}},
      {"two query parameters", "/a", {}, {{"k", "1"}, {"m", "2"}}, "", {"/a?k=1&m=2", "/a?m=2&k=1"}},
      {"nothing to add", "/a", {}, {}, "", {"/a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The name maps stay empty here, as GetUrlPath is given its placeholder and parameter names
    // directly.
    const OperationRestMetadata metadata({.httpMethod = "GET", .urlTemplate = c.urlTemplate});
    const std::string url = metadata.GetUrlPath(c.path, c.query, c.dispatch);
    EXPECT_NE(std::find(c.expected.begin(), c.expected.end(), url), c.expected.end()) << url;
  }
}

TEST(OperationRestMetadata, ParameterFieldNames) {
  // In each map the key is the field name and the value is the name used in the request; the
  // accessors return the keys, so "config.id" is expected and not "id".
  const OperationRestMetadata metadata({
      .pathParamsNameMap = {{"org", "org"}, {"config.id", "id"}},
      .queryParamsNameMap = {{"validate_only", "validateOnly"}},
      .httpMethod = "POST",
      .urlTemplate = "/qel/api/orgs/{org}",
      .successCode = 201,
  });
  auto path = metadata.PathVariableFieldNames();
  // Sorted so that the comparison does not depend on the map's order.
  std::sort(path.begin(), path.end());
  EXPECT_EQ(path, (std::vector<std::string>{"config.id", "org"}));
  EXPECT_EQ(metadata.QueryParamFieldNames(), (std::vector<std::string>{"validate_only"}));
  EXPECT_TRUE(metadata.HeaderFieldNames().empty());
  EXPECT_EQ(metadata.SuccessCode(), 201);
  EXPECT_EQ(metadata.HttpMethod(), "POST");
}

}  // namespace
}  // namespace plix::protocol
