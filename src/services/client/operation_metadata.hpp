#pragma once

// What an operation's description yields for the runtime: its input
// structure type ("operation-input") and its REST metadata.

#include "runtime/bindings/binding_types.hpp"
#include "runtime/protocol/operation_rest_metadata.hpp"
#include "services/client/operation_description.hpp"

namespace qel::services::client {

// Fields keyed by canonical name, the canonical field map to native argument
// names, the generic structure value as binding structure, no validators.
plix::bindings::StructTypePtr InputType(const Operation& operation);

// Every field of the metadata filled, the carried-but-unread ones included:
// path parameters appear in paramsTypeMap under their canonical and their
// placeholder names; qel clients map "Unauthenticated.challenge" to the
// "WWW-Authenticate" header, the network integration client maps nothing.
plix::protocol::OperationRestMetadata RestMetadata(Generation generation, const Operation& operation);

}  // namespace qel::services::client
