#pragma once

// An operation's input structure into the pieces of an HTTP request.

#include <expected>

#include "runtime/core/execution_context.hpp"
#include "runtime/data/serializers/rest/request.hpp"
#include "runtime/data/serializers/rest/serialization_error.hpp"
#include "runtime/data/struct_value.hpp"
#include "runtime/protocol/operation_rest_metadata.hpp"

namespace plix::rest {

// The URL path with its query, the header parameters and the JSON body of
// the input, as the metadata lays them out. Null metadata fails with
// "plix.data.serializers.rest.metadata.value.nil".
std::expected<Request, SerializationError> SerializeInput(const data::StructValue& input,
                                                          const protocol::OperationRestMetadata* metadata);

// SerializeInput plus the authentication headers of the execution
// context's security context (none when the context is null); an
// authentication header replaces a header parameter of the same name.
std::expected<Request, SerializationError> SerializeRequests(const data::StructValue& input,
                                                             const core::ExecutionContext* context,
                                                             const protocol::OperationRestMetadata* metadata);

}  // namespace plix::rest
