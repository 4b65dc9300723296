/*
 * Finds operations by wire name and keeps the definitions that clients of one description share,
 * built on first demand.
 */
#include "services/client/operation_description.hpp"

#include "services/client/generated_client.hpp"

namespace qel::services::client {

const Operation* Interface::Find(std::string_view wireName) const {
  for (const Operation& operation : operations) {
    if (operation.wireName == wireName) return &operation;
  }
  return nullptr;
}

// What this slot held was built from the description being overwritten, so it is dropped; pointers
// already handed out stay valid.
SharedDefinitionsSlot& SharedDefinitionsSlot::operator=(const SharedDefinitionsSlot&) {
  const std::lock_guard lock(mutex_);
  definitions_.reset();
  return *this;
}

SharedDefinitionsSlot::~SharedDefinitionsSlot() = default;

std::shared_ptr<const InterfaceDefinitions> SharedDefinitionsSlot::GetOrBuild(
    const std::function<std::shared_ptr<const InterfaceDefinitions>()>& build) const {
  // Held while build runs, so simultaneous first callers build once; build must not re-enter this
  // slot.
  const std::lock_guard lock(mutex_);
  if (!definitions_) definitions_ = build();
  return definitions_;
}

std::string IdentifierName(Generation generation, const Operation& operation) {
  return generation == Generation::NetworkIntegration ? LowerCamel(operation.wireName) : operation.wireName;
}

}  // namespace qel::services::client
