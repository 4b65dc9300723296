#pragma once

// The standard errors that generated clients name: the six any operation
// may return, and the declarations operations make ("NotFound 404").

#include <cstdint>
#include <vector>

#include "services/client/operation_description.hpp"

namespace qel::services::client {

// InternalServerError, InvalidArgument, OperationNotFound, UnexpectedInput,
// ServiceUnavailable and TimedOut, in that order; their statuses are unset.
const std::vector<DeclaredError>& CommonErrors();

namespace errors {

DeclaredError InternalServerError(std::int64_t status);
DeclaredError InvalidRequest(std::int64_t status);
DeclaredError NotFound(std::int64_t status);
DeclaredError ServiceUnavailable(std::int64_t status);
DeclaredError Unauthenticated(std::int64_t status);
DeclaredError Unauthorized(std::int64_t status);

}  // namespace errors

}  // namespace qel::services::client
