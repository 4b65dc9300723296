/*
 * Finds an operation by its wire name in a client's description and hands it to InputType or
 * RestMetadata, turning an unknown name into a fallback value instead of an error.
 */
#include "services/client/operation_lookup.hpp"

namespace qel::services::client {

plix::bindings::StructTypePtr InputTypeOf(const Interface& description, std::string_view wireName) {
  const Operation* operation = description.Find(wireName);
  return operation ? InputType(*operation) : nullptr;
}

plix::protocol::OperationRestMetadata RestMetadataOf(const Interface& description, std::string_view wireName) {
  const Operation* operation = description.Find(wireName);
  // The generation belongs to the interface, not to the operation, so it is passed along here.
  return operation ? RestMetadata(description.generation, *operation) : plix::protocol::OperationRestMetadata();
}

}  // namespace qel::services::client
