#pragma once

// The named per-operation functions of each client (sddcsGetInputType,
// sddcsGetRestMetadata, ...) read their values from the client's
// description through these.

#include <string_view>

#include "services/client/operation_metadata.hpp"

namespace qel::services::client {

// Null when the interface has no such operation.
plix::bindings::StructTypePtr InputTypeOf(const Interface& description, std::string_view wireName);
// Empty metadata when the interface has no such operation.
plix::protocol::OperationRestMetadata RestMetadataOf(const Interface& description, std::string_view wireName);

}  // namespace qel::services::client
