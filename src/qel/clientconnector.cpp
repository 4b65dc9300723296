#include "qel/clientconnector.hpp"

#include <cstdlib>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "qel/endpoints.hpp"
#include "qel/service_error_text.hpp"
#include "qel/provider_log.hpp"
#include "qel/service_errors.hpp"
#include "runtime/core/api_provider.hpp"
#include "runtime/log/excerpt.hpp"
#include "runtime/protocol/operation_rest_metadata.hpp"
#include "runtime/protocol/client/rest_call_connector.hpp"

namespace qel {
namespace {

using plix::protocol::client::NewCallConnector;
using plix::protocol::client::NewRestConnector;

// The reply as an object; anything that is not one (including text that is
// no JSON at all) reads as an object without members. The value is moved,
// never copied: a copy would recurse once per level of a deep reply.
nlohmann::json DecodeObject(const std::string& body) {
  std::istringstream in(body);
  nlohmann::json value;
  try {
    in >> value;  // the first JSON value; what follows it is not read
  } catch (const nlohmann::json::exception&) {
    return nlohmann::json::object();
  }
  if (!value.is_object()) return nlohmann::json::object();
  return value;
}

// The token exchange's client: the given limits, and no redirect that would
// carry the refresh token to another origin.
plix::rest::HttpClient TokenExchangeClient(plix::rest::HttpClientSettings settings) {
  settings.redirects = plix::rest::RedirectPolicy::kSameOrigin;
  return plix::rest::HttpClient(std::move(settings));
}

// Every occurrence of `what` in the original text removed; text that meets
// across a removed piece is not looked at again.
std::string RemoveAll(const std::string& text, const std::string& what) {
  std::string out;
  std::size_t from = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, from)) {
    out.append(text, from, at - from);
    from = at + what.size();
  }
  return out.append(text, from, std::string::npos);
}

}  // namespace

std::expected<std::shared_ptr<plix::security::OauthSecurityContext>, std::string> SecurityContextByRefreshToken(
    const std::string& refreshToken, const std::string& tokenUrl, const plix::rest::HttpClientSettings& settings) {
  plix::rest::HttpRequest request;
  request.method = "POST";
  request.url = tokenUrl;
  // Form-encoded, so that no character of the token can end it or add a
  // field; the console's tokens are URL-safe and go unchanged.
  request.body = "refresh_token=" + plix::protocol::PercentEncode(refreshToken);
  request.headers.Set("content-type", "application/x-www-form-urlencoded");
  // An exchange creates nothing that would be lost: a stop may cut it off.
  request.changesNothing = true;

  auto response = TokenExchangeClient(settings).Do(request);
  if (!response) return std::unexpected(transportErrorText(response.error()));

  if (response->status != 200) {
    return std::unexpected("status code " + std::to_string(response->status) + " trying to get dalo auth token. " +
                           plix::log::PrintableExcerpt(response->body));
  }
  const nlohmann::json reply = DecodeObject(response->body);
  const auto token = reply.find("access_token");
  if (token == reply.end()) return std::unexpected(std::string("DALO auth response doesn't contain access token"));
  if (!token->is_string()) {
    return std::unexpected(std::string("Invalid type for access_token, expected string, actual ") + token->type_name());
  }
  return plix::security::NewOauthSecurityContext(token->get<std::string>());
}

std::expected<RestConnectorPtr, std::string> NewClientConnectorByRefreshToken(
    const std::string& refreshToken, const std::string& qelUrl, const std::string& daloUrl,
    const plix::rest::HttpClientSettings& settings) {
  const std::string tokenUrl = (daloUrl.empty() ? std::string(endpoints::kDefaultConsoleUrl) : daloUrl) + kTokenPath;
  auto context = SecurityContextByRefreshToken(refreshToken, tokenUrl, settings);
  if (!context) return std::unexpected(context.error());

  auto connector = NewRestConnector(qelUrl.empty() ? std::string(endpoints::kDefaultServiceUrl) : qelUrl,
                                    plix::rest::HttpClient(settings));
  connector->SetSecurityContext(*std::move(context));
  return connector;
}

class ConnectorWrapper::SharedRenewal final : public plix::protocol::client::SecurityRenewal {
 public:
  explicit SharedRenewal(ConnectorWrapper* wrapper) : wrapper_(wrapper) {}

  plix::security::SecurityContextPtr Renew(const plix::security::SecurityContextPtr& refused) const override {
    // One renewal at a time: whoever was refused the token that another
    // caller has just replaced takes the new one without an exchange.
    std::lock_guard lock(mutex_);
    if (wrapper_ == nullptr) return nullptr;
    if (auto current = wrapper_->SecurityContext(); current && current != refused) return current;
    providerLog().Info("Auth error", kErrUnauthenticated, kErrUnauthenticated);
    if (auto renewed = wrapper_->authenticate(); !renewed) {
      providerLog().Info("Error authenticating in DALO: ", renewed.error());
      return nullptr;
    }
    return wrapper_->SecurityContext();
  }

  // The wrapper is going away; connectors that outlive it renew no more.
  void Detach() {
    std::lock_guard lock(mutex_);
    wrapper_ = nullptr;
  }

 private:
  mutable std::mutex mutex_;
  ConnectorWrapper* wrapper_;
};

ConnectorWrapper::ConnectorWrapper(RestConnectorPtr connector, std::string refreshToken, std::string orgId,
                                   std::string qelUrl, std::string daloUrl, plix::rest::HttpClientSettings httpSettings)
    : renewal_(std::make_shared<SharedRenewal>(this)),
      inner_(std::move(connector)),
      refreshToken_(std::move(refreshToken)),
      orgId_(std::move(orgId)),
      qelUrl_(std::move(qelUrl)),
      daloUrl_(std::move(daloUrl)),
      httpSettings_(std::move(httpSettings)) {
  inner_->SetSecurityRenewal(renewal_);
}

ConnectorWrapper::~ConnectorWrapper() { renewal_->Detach(); }

RestConnectorPtr ConnectorWrapper::Inner() const {
  std::lock_guard lock(innerMutex_);
  return inner_;
}

void ConnectorWrapper::ReplaceInner(RestConnectorPtr connector) {
  connector->SetSecurityRenewal(renewal_);
  std::lock_guard lock(innerMutex_);
  inner_ = std::move(connector);
}

RestConnectorPtr ConnectorWrapper::Connector() const { return NewCallConnector(*Inner()); }

std::expected<void, std::string> ConnectorWrapper::authenticate() {
  auto renewed = NewClientConnectorByRefreshToken(refreshToken_, qelUrl_, daloUrl_, httpSettings_);
  if (!renewed) return std::unexpected(renewed.error());
  ReplaceInner(*std::move(renewed));
  return {};
}

RestConnectorPtr ConnectorWrapper::CallConnector(bool beginCall) const {
  RestConnectorPtr inner = Inner();
  std::lock_guard lock(threadsMutex_);
  ThreadConnector& slot = threads_[std::this_thread::get_id()];
  if (!slot.call || (beginCall && slot.inner != inner)) {
    slot.inner = inner;
    slot.call = NewCallConnector(*inner);
  }
  return slot.call;
}

plix::core::ApplicationContextPtr ConnectorWrapper::ApplicationContext() const {
  return CallConnector(false)->ApplicationContext();
}

std::optional<plix::protocol::client::ConnectionMetadata> ConnectorWrapper::ConnectionMetadata() const {
  return CallConnector(false)->ConnectionMetadata();
}

class ConnectorWrapper::CallProvider final : public plix::core::APIProvider {
 public:
  CallProvider(const ConnectorWrapper& wrapper, RestConnectorPtr call)
      : wrapper_(wrapper),
        thread_(std::this_thread::get_id()),
        call_(std::move(call)),
        provider_(call_->GetApiProvider()) {}

  plix::core::MethodResult Invoke(const std::string& serviceName, const std::string& methodName,
                                  const plix::data::DataValuePtr& input,
                                  const plix::core::ExecutionContextPtr& context) override {
    struct Release {
      const CallProvider& self;
      ~Release() { self.wrapper_.ReleaseCall(self.thread_, self.call_); }
    } release{*this};
    return provider_->Invoke(serviceName, methodName, input, context);
  }

 private:
  const ConnectorWrapper& wrapper_;  // the provider lives for one call through it
  const std::thread::id thread_;
  RestConnectorPtr call_;
  std::shared_ptr<plix::core::APIProvider> provider_;
};

void ConnectorWrapper::ReleaseCall(std::thread::id thread, const RestConnectorPtr& call) const {
  std::lock_guard lock(threadsMutex_);
  const auto slot = threads_.find(thread);
  if (slot != threads_.end() && slot->second.call == call) threads_.erase(slot);
}

std::shared_ptr<plix::core::APIProvider> ConnectorWrapper::GetApiProvider() {
  return std::make_shared<CallProvider>(*this, CallConnector(false));
}

plix::core::ExecutionContextPtr ConnectorWrapper::NewExecutionContext() {
  return CallConnector(false)->NewExecutionContext();
}

plix::security::SecurityContextPtr ConnectorWrapper::SecurityContext() const { return Inner()->SecurityContext(); }

void ConnectorWrapper::SetApplicationContext(plix::core::ApplicationContextPtr context) {
  CallConnector(false)->SetApplicationContext(std::move(context));
}

void ConnectorWrapper::SetConnectionMetadata(plix::protocol::client::ConnectionMetadata metadata) {
  CallConnector(true)->SetConnectionMetadata(std::move(metadata));
}

void ConnectorWrapper::SetSecurityContext(plix::security::SecurityContextPtr context) {
  // Copy and swap: calls in flight keep the connector they hold.
  std::lock_guard lock(innerMutex_);
  RestConnectorPtr replaced = NewCallConnector(*inner_);
  replaced->SetSecurityContext(std::move(context));
  inner_ = std::move(replaced);
}

std::shared_ptr<plix::bindings::TypeConverter> ConnectorWrapper::TypeConverter() const {
  return Inner()->TypeConverter();
}

std::expected<RestConnectorPtr, std::string> getGrixtReverseProxyUrlConnector(
    const std::string& reverseProxyUrl, const std::string& daloUrl, const plix::rest::HttpClientSettings& settings) {
  const char* token = std::getenv("API_TOKEN");
  if (reverseProxyUrl.empty()) {
    return std::unexpected(std::string("GRIX reverse proxy url is required for Public IP resource creation."));
  }
  const std::string serviceUrl = RemoveAll(reverseProxyUrl, kReverseProxyManagerSegment);
  // An empty console URL means the default endpoint, as for every exchange.
  auto connector = NewClientConnectorByRefreshToken(token != nullptr ? token : "", serviceUrl, daloUrl, settings);
  if (!connector) return std::unexpected("Error creating connector : " + connector.error() + " ");
  return connector;
}

}  // namespace qel
