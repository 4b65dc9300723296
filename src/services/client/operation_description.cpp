#include "services/client/operation_description.hpp"

namespace qel::services::client {

const Operation* Interface::Find(std::string_view wireName) const {
  for (const Operation& operation : operations) {
    if (operation.wireName == wireName) return &operation;
  }
  return nullptr;
}

std::string IdentifierName(Generation generation, const Operation& operation) {
  return generation == Generation::NetworkIntegration ? LowerCamel(operation.wireName) : operation.wireName;
}

}  // namespace qel::services::client
