#pragma once

// An HTTP reply's status and body into a result value or a standard error
// value.

#include <expected>
#include <memory>
#include <string_view>

#include "runtime/data/data_value.hpp"
#include "runtime/data/serializers/rest/serialization_error.hpp"
#include "runtime/data/struct_value.hpp"

namespace plix::rest {

// Exactly one of the two is set.
struct DecodedResponse {
  data::DataValuePtr result;                // on a success status
  std::shared_ptr<data::ErrorValue> error;  // on any other status
};

// An empty body is a void value; otherwise the first JSON value of the text
// (what follows it is ignored), numbers read from their exact text. Text
// that is not JSON, white space only included, is an error (logged).
std::expected<data::DataValuePtr, SerializationError> DeSerializeResponseToDataValue(std::string_view body);

// A success status (200, 201, 202, 204, 304) gives the decoded body as the
// result; any other status the standard error value its status stands for,
// with no messages and the decoded body as "data". A body that does not
// decode is the error, whatever the status.
std::expected<DecodedResponse, SerializationError> DeserializeResponse(long status, std::string_view body);

}  // namespace plix::rest
