// The native forms behind scalar kinds: date-time texts, Base64 and URLs.

#include <gtest/gtest.h>

#include "runtime/bindings/base64.hpp"
#include "runtime/bindings/date_time.hpp"
#include "runtime/bindings/url.hpp"

namespace plix::bindings {
namespace {

using namespace std::chrono;

TEST(DateTimeTexts, FormatBothModes) {
  // The base is a UTC instant, and a DateTime adds an offset in minutes to it. With an offset of
  // 120, the instant 10:30 is written in REST as 12:30:00+02:00.
  const auto base = sys_days(2019y / 7 / 4) + 10h + 30min;
  struct Case {
    DateTime value;
    std::string rest;
    std::string jsonRpc;
  };
  // Fractions are cut, not rounded: 999999 microseconds become .999 in JSON-RPC, where rounding
  // would carry into the next second. The 1969 row lies half a second before the epoch, so its
  // count is negative. Cutting towards zero there would give midnight of 1970 instead of 23:59:59.
  const Case cases[] = {
      {{base + 250ms, 0min}, "2019-07-04T10:30:00Z", "2019-07-04T10:30:00.250Z"},
      {{base + 999999us, 0min}, "2019-07-04T10:30:00Z", "2019-07-04T10:30:00.999Z"},  // truncated
      {{base, 120min}, "2019-07-04T12:30:00+02:00", "2019-07-04T12:30:00.000Z"},
      {{base, -45min}, "2019-07-04T09:45:00-00:45", "2019-07-04T09:45:00.000Z"},
      {{sys_days(1969y / 12 / 31) + 23h + 59min + 59s + 500ms, 0min},
       "1969-12-31T23:59:59Z",
       "1969-12-31T23:59:59.500Z"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatRestDateTime(c.value), c.rest);
    EXPECT_EQ(FormatJsonRpcDateTime(c.value), c.jsonRpc);
  }
}

TEST(DateTimeTexts, ParseBothModes) {
  const auto base = sys_days(2019y / 7 / 4) + 10h + 30min;
  // An empty optional means that the parser for that mode must refuse the text.
  struct Case {
    std::string text;
    std::optional<DateTime> rest;
    std::optional<DateTime> jsonRpc;
  };
  // REST takes fractions of differing lengths, lower-case t and z, and offsets with a colon, so
  // 12:30+02:00 gives the instant 10:30 and the offset 120. The one text JSON-RPC accepts here has
  // exactly three fraction digits and a Z.
  const Case cases[] = {
      {"2019-07-04T10:30:00Z", DateTime{base, 0min}, std::nullopt},
      {"2019-07-04T10:30:00.250Z", DateTime{base + 250ms, 0min}, DateTime{base + 250ms, 0min}},
      {"2019-07-04t10:30:00.123456789z", DateTime{base + 123456789ns, 0min}, std::nullopt},
      {"2019-07-04T12:30:00+02:00", DateTime{base, 120min}, std::nullopt},
      {"2019-07-04T10:30:00", std::nullopt, std::nullopt},
      {"2019-7-04T10:30:00Z", std::nullopt, std::nullopt},
      {"2019-07-04T25:30:00Z", std::nullopt, std::nullopt},
      {"2019-07-04T10:30:00+0200", std::nullopt, std::nullopt},
      {"2019-07-04T10:30:00.25Z", DateTime{base + 250ms, 0min}, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto rest = ParseRestDateTime(c.text);
    ASSERT_EQ(rest.has_value(), c.rest.has_value()) << (rest ? "" : rest.error());
    // Both sides are known to agree on having a value, so the expected optional can be read once
    // the result has one.
    if (rest) {
      EXPECT_EQ(*rest, *c.rest);
    }
    auto jsonRpc = ParseJsonRpcDateTime(c.text);
    ASSERT_EQ(jsonRpc.has_value(), c.jsonRpc.has_value());
    if (jsonRpc) {
      EXPECT_EQ(*jsonRpc, *c.jsonRpc);
    }
    if (!rest) {
      EXPECT_FALSE(rest.error().empty());
    }
  }
}

TEST(Base64, StandardAlphabetWithPadding) {
  struct Case {
    std::string text;
    std::optional<std::string> bytes;
  };
  // Two bytes need one padding sign and one byte needs two. The characters + and / are accepted,
  // while their URL-safe counterparts - and _ are refused. So are absent, misplaced or excess
  // padding, joined texts and spaces.
  const Case cases[] = {
      {"", ""},
      {"aGk=", "hi"},
      {"aGV5", "hey"},
      {"aA==", "h"},
      {"+/8=", "\xfb\xff"},
      {"aGk", std::nullopt},
      {"aG=k", std::nullopt},
      {"a===", std::nullopt},
      {"aGk=aGk=", std::nullopt},
      {"aG k", std::nullopt},
      {"-_8=", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto decoded = Base64Decode(c.text);
    ASSERT_EQ(decoded.has_value(), c.bytes.has_value());
    if (!decoded) continue;
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), *c.bytes);
    // Encoding must give back the exact input, padding included.
    EXPECT_EQ(Base64Encode(*decoded), c.text);
  }
}

TEST(Url, AbsoluteAndRelativeReferences) {
  struct Case {
    std::string text;
    bool ok;
    std::string form;
    bool absolute;
  };
  const Case cases[] = {
      {"https://example.com/a/b?c=d", true, "https://example.com/a/b?c=d", true},
      {"HTTPS://Example.com", true, "https://Example.com/", true},
      {"/relative/path?x=1", true, "/relative/path?x=1", false},
      {"http://exa mple.com/", false, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto url = Url::Parse(c.text);
    ASSERT_EQ(url.has_value(), c.ok);
    // A refused row ends here with a message, so its form and absolute columns are not read.
    if (!url) {
      EXPECT_FALSE(url.error().empty());
      continue;
    }
    EXPECT_EQ(url->Text(), c.form);
    EXPECT_EQ(url->IsAbsolute(), c.absolute);
  }
}

}  // namespace
}  // namespace plix::bindings
