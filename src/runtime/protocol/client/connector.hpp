#pragma once

// The connector interface through which generated clients reach a service.

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "runtime/core/api_provider.hpp"
#include "runtime/core/application_context.hpp"
#include "runtime/core/execution_context.hpp"
#include "runtime/security/security_context.hpp"

namespace plix::bindings {
class TypeConverter;
}

namespace plix::protocol::client {

// Per-call data from the generated client, such as "rest-metadata".
using ConnectionMetadata = std::map<std::string, std::any>;

inline constexpr std::string_view kRestMetadataKey = "rest-metadata";

class Connector {
 public:
  virtual ~Connector() = default;

  // Null when none was set or made yet.
  virtual core::ApplicationContextPtr ApplicationContext() const = 0;
  // nullopt when none was set.
  virtual std::optional<client::ConnectionMetadata> ConnectionMetadata() const = 0;
  virtual std::shared_ptr<core::APIProvider> GetApiProvider() = 0;
  virtual core::ExecutionContextPtr NewExecutionContext() = 0;
  virtual security::SecurityContextPtr SecurityContext() const = 0;
  virtual void SetApplicationContext(core::ApplicationContextPtr context) = 0;
  // Replaces the whole map.
  virtual void SetConnectionMetadata(client::ConnectionMetadata metadata) = 0;
  virtual void SetSecurityContext(security::SecurityContextPtr context) = 0;
  virtual std::shared_ptr<bindings::TypeConverter> TypeConverter() const = 0;
};

using ConnectorPtr = std::shared_ptr<Connector>;

}  // namespace plix::protocol::client
