#pragma once

// The REST connector record: base URL, HTTP client, security context,
// shared application context, connection metadata and the default
// content-type flag, with its plain accessors. The call operations
// (GetApiProvider, NewExecutionContext, TypeConverter, Invoke) are defined
// with the request machinery in rest_connector_calls.cpp and
// rest_connector_invoke.cpp.

#include <memory>
#include <optional>
#include <string>

#include "runtime/core/api_provider.hpp"
#include "runtime/lib/rest/http_client.hpp"
#include "runtime/protocol/client/connector.hpp"
#include "runtime/protocol/client/security_renewal.hpp"

namespace plix::protocol::client {

// Always owned by a std::shared_ptr (made by NewRestConnector), since
// GetApiProvider hands out shared references to the connector itself.
class RestConnector final : public Connector,
                            public core::APIProvider,
                            public std::enable_shared_from_this<RestConnector> {
 public:
  RestConnector(std::string url, rest::HttpClient httpClient)
      : url_(std::move(url)), httpClient_(std::move(httpClient)) {}

  // Scheme, host and optional path prefix; request paths are appended to it
  // by plain concatenation.
  const std::string& Url() const { return url_; }
  const rest::HttpClient& HttpClient() const { return httpClient_; }

  core::ApplicationContextPtr ApplicationContext() const override { return appContext_; }
  void SetApplicationContext(core::ApplicationContextPtr context) override { appContext_ = std::move(context); }
  security::SecurityContextPtr SecurityContext() const override { return securityContext_; }
  void SetSecurityContext(security::SecurityContextPtr context) override { securityContext_ = std::move(context); }
  std::optional<client::ConnectionMetadata> ConnectionMetadata() const override { return connectionMetadata_; }
  void SetConnectionMetadata(client::ConnectionMetadata metadata) override {
    connectionMetadata_ = std::move(metadata);
  }
  // Asked for new credentials when the service answers a call with 401;
  // the call is then sent once more with them. None: the 401 is the answer.
  const SecurityRenewalPtr& SecurityRenewal() const { return renewal_; }
  void SetSecurityRenewal(SecurityRenewalPtr renewal) { renewal_ = std::move(renewal); }
  // When set, requests without a "Content-Type" header get "application/json".
  bool EnableDefaultContentType() const { return enableDefaultContentType_; }
  void SetEnableDefaultContentType(bool enable) { enableDefaultContentType_ = enable; }

  // The connector itself.
  std::shared_ptr<core::APIProvider> GetApiProvider() override;
  // Gives the shared application context a fresh "opId" (creating the
  // context on first use) and returns a context over it and the security
  // context.
  core::ExecutionContextPtr NewExecutionContext() override;
  // A new permissive converter in "REST" mode.
  std::shared_ptr<bindings::TypeConverter> TypeConverter() const override;

  core::MethodResult Invoke(const std::string& serviceName, const std::string& methodName,
                            const data::DataValuePtr& input, const core::ExecutionContextPtr& context) override;

 private:
  std::string url_;
  rest::HttpClient httpClient_;
  security::SecurityContextPtr securityContext_;
  core::ApplicationContextPtr appContext_;
  std::optional<client::ConnectionMetadata> connectionMetadata_;
  bool enableDefaultContentType_ = false;
  SecurityRenewalPtr renewal_;
};

// The URL and client filled in, the default content type enabled, no
// security context, application context or connection metadata yet.
std::shared_ptr<RestConnector> NewRestConnector(std::string url, rest::HttpClient httpClient);

}  // namespace plix::protocol::client
