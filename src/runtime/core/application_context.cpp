/*
 * Stores, looks up and serialises the nullable text properties of a call.
 */
#include "runtime/core/application_context.hpp"

#include <nlohmann/json.hpp>

namespace plix::core {

std::optional<std::string> ApplicationContext::GetProperty(std::string_view key) const {
  auto it = wireData_.find(key);
  // A null property looks the same as an absent one here; HasProperty tells them apart.
  return it == wireData_.end() ? std::nullopt : it->second;
}

// Passing nullopt stores a null property; it does not remove the key.
void ApplicationContext::SetProperty(std::string_view key, std::optional<std::string> value) {
  wireData_.insert_or_assign(std::string(key), std::move(value));
}

nlohmann::json ApplicationContext::ToJson() const {
  // Starting from an object makes an empty context give {} instead of JSON null.
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [key, value] : wireData_) {
    if (value)
      object[key] = *value;
    else
      object[key] = nullptr;
  }
  return object;
}

ApplicationContextPtr NewApplicationContext(WireData wireData) {
  return std::make_shared<ApplicationContext>(std::move(wireData));
}

}  // namespace plix::core
