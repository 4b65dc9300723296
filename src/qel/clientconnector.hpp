// The authenticated connection to the service: the token exchange with the
// console, the REST connector that carries the access token, the shared
// ConnectorWrapper every handler receives, and the connector for an SDDC's
// network manager reverse proxy.
#pragma once

#include <expected>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "qel/http_settings.hpp"
#include "runtime/lib/rest/http_client.hpp"
#include "runtime/protocol/client/connector.hpp"
#include "runtime/protocol/client/rest_connector.hpp"
#include "runtime/security/security_context.hpp"

namespace qel {

// Appended to the console base URL to reach the token endpoint.
inline constexpr const char* kTokenPath = "/dalo/gateway/am/api/auth/api-tokens/authorize";
// Removed from a reverse-proxy URL before it becomes a service base URL.
inline constexpr const char* kReverseProxyManagerSegment = "/sks-grixt-manager";

using RestConnectorPtr = std::shared_ptr<plix::protocol::client::RestConnector>;

// Exchanges the refresh token for an access token at the full token URL,
// once, with a client on the given limits (http_settings.hpp). The result
// holds "schemeId" = the OAuth scheme id and "accessToken" = the token.
std::expected<std::shared_ptr<plix::security::OauthSecurityContext>, std::string> SecurityContextByRefreshToken(
    const std::string& refreshToken, const std::string& tokenUrl, const plix::rest::HttpClientSettings& settings = {});

// A REST connector for the service base URL (the default service endpoint
// when empty), authenticated by one token exchange at the console base URL
// (the default console endpoint when empty) followed directly by kTokenPath;
// the exchange and the connector's calls on the given limits.
std::expected<RestConnectorPtr, std::string> NewClientConnectorByRefreshToken(
    const std::string& refreshToken, const std::string& qelUrl, const std::string& daloUrl,
    const plix::rest::HttpClientSettings& settings = {});

// The connector handed to every handler, shared by all of them.
//
// It holds the current inner REST connector, replaced as a whole by
// authenticate(). Handlers may call through it at the same moment: a call's
// connection metadata and operation id live on a connector of that call's
// own, which shares the HTTP client and the security context of the inner
// connector, so no call waits for another one's HTTP exchange and no call
// sees another one's metadata.
//
// Through the wrapper's own connector operations, each thread works on its
// own call connector, renewed from the current inner connector whenever a
// call begins (SetConnectionMetadata); a renewal therefore takes effect from
// each thread's next call on, and calls in flight finish on the connector
// they started with. The thread's entry goes when its call returns (the
// API provider's Invoke), so the wrapper keeps neither connector nor token
// of a thread between its calls. No lock is held across a call.
//
// Handlers build their service clients in one of two ways, as each call
// site requires:
// - on `RenewingConnector()`, the wrapper itself: every call goes through
//   the inner connector current when that call begins, so a renewal by
//   authenticate() reaches the client's next call (the waits that renew);
// - on `Connector()`: the inner connector of this moment, kept by the client
//   for its whole life (everything else).
// The wrapper must be owned by a std::shared_ptr (the configure step makes it
// so) for RenewingConnector() to work.
//
// Either way a call that the service refuses as unauthenticated (an access
// token that expired while a wait ran, a read just after the expiry) is
// renewed once and sent again: every connector the wrapper hands out shares
// its one renewal, which exchanges the refresh token only when the refused
// token is still the current one, so callers refused at the same moment
// share one exchange.
class ConnectorWrapper final : public plix::protocol::client::Connector,
                               public std::enable_shared_from_this<ConnectorWrapper> {
 public:
  // `httpSettings`: the limits of every connector it makes later (a
  // renewal's, a reverse proxy's), as the configure step read them.
  ConnectorWrapper(RestConnectorPtr connector, std::string refreshToken, std::string orgId, std::string qelUrl,
                   std::string daloUrl, plix::rest::HttpClientSettings httpSettings = {});
  ~ConnectorWrapper() override;
  ConnectorWrapper(const ConnectorWrapper&) = delete;
  ConnectorWrapper& operator=(const ConnectorWrapper&) = delete;

  // The current inner connector, as a connector of the caller's own: same
  // base URL, HTTP client and security context, its own connection metadata
  // and application context. A client built on it keeps using this token
  // after a renewal.
  RestConnectorPtr Connector() const;

  // The wrapper itself, as a connector for clients that must follow a
  // renewal (see above).
  plix::protocol::client::ConnectorPtr RenewingConnector() { return shared_from_this(); }

  const std::string& RefreshToken() const { return refreshToken_; }
  const std::string& OrgID() const { return orgId_; }
  const std::string& QelURL() const { return qelUrl_; }
  const std::string& DaloURL() const { return daloUrl_; }
  const plix::rest::HttpClientSettings& HttpSettings() const { return httpSettings_; }

  // Renews the inner connector with a new token exchange. On failure the
  // previous connector stays in place and the error is returned.
  std::expected<void, std::string> authenticate();

  // The connector interface, each operation on the calling thread's own
  // call connector (the security context on the inner connector itself).
  plix::core::ApplicationContextPtr ApplicationContext() const override;
  std::optional<plix::protocol::client::ConnectionMetadata> ConnectionMetadata() const override;
  std::shared_ptr<plix::core::APIProvider> GetApiProvider() override;
  plix::core::ExecutionContextPtr NewExecutionContext() override;
  plix::security::SecurityContextPtr SecurityContext() const override;
  void SetApplicationContext(plix::core::ApplicationContextPtr context) override;
  void SetConnectionMetadata(plix::protocol::client::ConnectionMetadata metadata) override;
  // Replaces the inner connector by one with this security context.
  void SetSecurityContext(plix::security::SecurityContextPtr context) override;
  std::shared_ptr<plix::bindings::TypeConverter> TypeConverter() const override;

 private:
  struct ThreadConnector {
    RestConnectorPtr inner;  // the inner connector the call connector came from
    RestConnectorPtr call;
  };
  // The calling thread's call connector; made anew from the current inner
  // connector when there is none, or when `beginCall` and the inner
  // connector was replaced since.
  RestConnectorPtr CallConnector(bool beginCall) const;
  // Forgets the entry of `thread` if it still holds `call`.
  void ReleaseCall(std::thread::id thread, const RestConnectorPtr& call) const;
  // The API provider of one call, which releases the entry when it returns.
  class CallProvider;
  // The current inner connector, and its replacement; the lock is held only
  // while the pointer is copied.
  RestConnectorPtr Inner() const;
  void ReplaceInner(RestConnectorPtr connector);

  // The renewal every connector of this wrapper asks when its call was
  // refused as unauthenticated.
  class SharedRenewal;
  const std::shared_ptr<SharedRenewal> renewal_;

  mutable std::mutex innerMutex_;
  RestConnectorPtr inner_;
  const std::string refreshToken_;
  const std::string orgId_;
  const std::string qelUrl_;
  const std::string daloUrl_;
  const plix::rest::HttpClientSettings httpSettings_;
  mutable std::mutex threadsMutex_;
  mutable std::unordered_map<std::thread::id, ThreadConnector> threads_;
};

// A connector for a network manager reverse-proxy URL: the URL without any
// "/sks-grixt-manager", authenticated with the refresh token of the
// environment variable "API_TOKEN" at the console base URL `daloUrl` (the
// provider's configured console; the default console endpoint when empty),
// so the token goes to the same console as the provider's own exchange,
// on the given limits. A plain REST connector, never renewed.
std::expected<RestConnectorPtr, std::string> getGrixtReverseProxyUrlConnector(
    const std::string& reverseProxyUrl, const std::string& daloUrl,
    const plix::rest::HttpClientSettings& settings = {});

}  // namespace qel
