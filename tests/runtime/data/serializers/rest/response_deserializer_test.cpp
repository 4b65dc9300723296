/*
 * Feeds HTTP statuses and raw bodies to DeserializeResponse and checks what comes back. The status
 * picks the side that is filled, result for a success or error for a failure, and the other
 * pointer stays null. The body is decoded in both cases, so text that is not JSON makes the call
 * itself fail. A decoded value therefore means that the response could be read, not that the
 * operation succeeded.
 */
#include "runtime/data/serializers/rest/response_deserializer.hpp"

#include <gtest/gtest.h>

#include "runtime/data/data_values.hpp"

namespace plix::rest {
namespace {

TEST(DeserializeResponseTest, SuccessStatusesGiveTheDecodedBody) {
  // An empty body decodes to Void rather than failing, and 304 counts as a success while 302 below
  // does not.
  for (long status : {200L, 201L, 202L, 204L, 304L}) {
    SCOPED_TRACE(status);
    auto decoded = DeserializeResponse(status, "");
    ASSERT_TRUE(decoded.has_value()) << ErrorText(decoded.error());
    EXPECT_EQ(decoded->error, nullptr);
    ASSERT_NE(decoded->result, nullptr);
    EXPECT_EQ(decoded->result->Type(), data::DataType::Void);
  }

  auto list = DeserializeResponse(200, "[1,2.5]");
  ASSERT_TRUE(list.has_value());
  const auto values = data::As<data::ListValue>(list->result);
  ASSERT_NE(values, nullptr);
  ASSERT_EQ(values->Size(), 2u);
  // A JSON number without a fraction becomes an integer value, and one with a fraction becomes a
  // double.
  EXPECT_EQ(data::As<data::IntegerValue>(values->Get(0))->Value(), 1);
  EXPECT_EQ(data::As<data::DoubleValue>(values->Get(1))->Value(), 2.5);

  // Only the first JSON value is read.
  auto first = DeserializeResponse(201, R"({"id":"t1"} trailing)");
  ASSERT_TRUE(first.has_value()) << ErrorText(first.error());
  EXPECT_EQ(data::As<data::StructValue>(first->result)->String("id"), "t1");
}

TEST(DeserializeResponseTest, FailureStatusesGiveTheirStandardErrorWithTheBodyAsData) {
  struct Case {
    long status;
    const char* body;
    const char* name;
    const char* errorType;
  };
  // Statuses do not map one to one: 429 gives service_unavailable, and both 502 and the redirect
  // 302 give internal_server_error.
  const Case cases[] = {
      {404, R"({"message":"gone"})", "com.zandor.plix.std.errors.not_found", "NOT_FOUND"},
      {400, R"({"message":"bad"})", "com.zandor.plix.std.errors.invalid_request", "INVALID_REQUEST"},
      {401, "", "com.zandor.plix.std.errors.unauthenticated", "UNAUTHENTICATED"},
      {409, "", "com.zandor.plix.std.errors.concurrent_change", "CONCURRENT_CHANGE"},
      {429, "", "com.zandor.plix.std.errors.service_unavailable", "SERVICE_UNAVAILABLE"},
      {502, "", "com.zandor.plix.std.errors.internal_server_error", "INTERNAL_SERVER_ERROR"},
      {302, "", "com.zandor.plix.std.errors.internal_server_error", "INTERNAL_SERVER_ERROR"},
      {504, "", "com.zandor.plix.std.errors.timed_out", "TIMED_OUT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    auto decoded = DeserializeResponse(c.status, c.body);
    ASSERT_TRUE(decoded.has_value()) << ErrorText(decoded.error());
    EXPECT_EQ(decoded->result, nullptr);
    ASSERT_NE(decoded->error, nullptr);
    EXPECT_EQ(decoded->error->Name(), c.name);
    // The list stays empty even when the body has a message member; the decoded body goes into
    // data instead.
    const auto messages = data::As<data::ListValue>(*decoded->error->Field("messages"));
    ASSERT_NE(messages, nullptr);
    EXPECT_TRUE(messages->IsEmpty());
    const auto errorType = data::As<data::OptionalValue>(*decoded->error->Field("error_type"));
    ASSERT_NE(errorType, nullptr);
    EXPECT_EQ(errorType->String(), c.errorType);

    const auto dataField = *decoded->error->Field("data");
    // An empty body still yields a data field, holding Void, so the field can be read without
    // first asking whether there was a body.
    if (std::string_view(c.body).empty()) {
      EXPECT_EQ(dataField->Type(), data::DataType::Void);
    } else {
      const auto body = data::As<data::StructValue>(dataField);
      ASSERT_NE(body, nullptr);
      EXPECT_TRUE(body->HasField("message"));
    }
  }
}

TEST(DeserializeResponseTest, BodiesThatAreNotJsonFailWhateverTheStatus) {
  for (long status : {200L, 500L, 404L}) {
    // Blank space is not the same as an empty body: three spaces fail, where no text at all gave
    // Void. The last body is an object cut off after its colon.
    for (const char* body : {"<html>oops</html>", "   ", "{\"a\":"}) {
      SCOPED_TRACE(std::to_string(status) + " " + body);
      EXPECT_FALSE(DeserializeResponse(status, body).has_value());
    }
  }
}

}  // namespace
}  // namespace plix::rest
