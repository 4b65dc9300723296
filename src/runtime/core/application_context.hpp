#pragma once

// The application context: text properties (nullable) that travel with
// every call, such as the operation id "opId".

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace plix::core {

inline constexpr std::string_view kOpIdKey = "opId";
inline constexpr std::string_view kAcceptLanguageKey = "accept-language";
inline constexpr std::string_view kFormatLocaleKey = "format-locale";
inline constexpr std::string_view kTimezoneKey = "timezone";

using WireData = std::map<std::string, std::optional<std::string>, std::less<>>;

class ApplicationContext {
 public:
  explicit ApplicationContext(WireData wireData = {}) : wireData_(std::move(wireData)) {}

  // nullopt when absent or set to null.
  std::optional<std::string> GetProperty(std::string_view key) const;
  bool HasProperty(std::string_view key) const { return wireData_.contains(key); }
  const WireData& GetAllProperties() const { return wireData_; }
  void SetProperty(std::string_view key, std::optional<std::string> value);
  // An object from property name to string or null.
  nlohmann::json ToJson() const;

 private:
  WireData wireData_;
};

using ApplicationContextPtr = std::shared_ptr<ApplicationContext>;

ApplicationContextPtr NewApplicationContext(WireData wireData = {});

}  // namespace plix::core
