#include "qel/provider.hpp"

#include <cstdlib>
#include <string>

#include "qel/clientconnector.hpp"
#include "qel/context_cancellation.hpp"
#include "qel/http_settings.hpp"
#include "qel/data_source_qel_connected_accounts.hpp"
#include "qel/data_source_qel_customer_subnets.hpp"
#include "qel/data_source_qel_sddc.hpp"
#include "qel/data_source_qel_org.hpp"
#include "qel/endpoints.hpp"
#include "qel/resource_qel_public_ip.hpp"
#include "qel/resource_qel_sddc.hpp"
#include "qel/resource_qel_site_recovery.hpp"
#include "qel/resource_qel_wabe_node.hpp"
#include "qel/url_checks.hpp"

namespace qel {
namespace {

// An endpoint's base URL: optional, the built-in one when left out, and
// checked as a URL at validate.
tfplugin::Schema endpointUrl(const std::string& what, const char* builtIn) {
  return tfplugin::String()
      .Optional()
      .Default(builtIn)
      .Validate(validateServiceUrl())
      .Description(what + " (http or https, a host, no user information); " + builtIn + " when left out.");
}

tfplugin::SchemaMap providerSchema() {
  return {
      // Required, but the framework takes it from the environment when the
      // block leaves it out. Marked sensitive so the host never shows it.
      {kRefreshTokenKey,
       tfplugin::String()
           .Required()
           .Sensitive()
           .DefaultFromEnv(kRefreshTokenEnv)
           .Description(std::string("The refresh token (API token) of your account at the console, exchanged for "
                                    "short-lived access tokens. When the block leaves it out, the environment "
                                    "variable ") +
                        kRefreshTokenEnv + " stands in.")},
      {kOrgIdKey, tfplugin::String().Required().DefaultFromEnv(kOrgIdEnv).Description(
                      std::string("The id of the organisation whose SDDCs are managed. When the block "
                                  "leaves it out, the environment variable ") +
                      kOrgIdEnv + " stands in.")},
      {kQelUrlKey, endpointUrl("Base URL of the service's API", endpoints::kDefaultServiceUrl)},
      {kDaloUrlKey,
       endpointUrl("Base URL of the console that exchanges the refresh token", endpoints::kDefaultConsoleUrl)},
  };
}

// A plain http:// endpoint on another machine would carry the tokens in
// clear; the simulator on the loopback address stays quiet.
tfplugin::Result warnAboutEndpointsInClear(tfplugin::ResourceData& config) {
  tfplugin::Result warnings;
  for (const char* key : {kQelUrlKey, kDaloUrlKey}) warnings.Append(warnIfInClear(key, config.GetString(key)));
  return warnings;
}

}  // namespace

tfplugin::Resource resourcePublicIp() {
  tfplugin::Resource r;
  r.schema = {
      {"grixt_reverse_proxy_url",
       tfplugin::String()
           .Required()
           .Validate(validateServiceUrl())
           .Description("GRIX API public endpoint url used for public IP resource management")},
      {"ip", tfplugin::String().Computed().Description("Public IP associated with the SDDC")},
      // Optional and computed: an imported address keeps the name it has.
      {"display_name",
       tfplugin::String().Optional().Computed().ForceNew().Description("Display name/notes about this resource")},
  };
  r.create = withConnectorWrapper(resourcePublicIpCreate);
  r.read = withConnectorWrapper(resourcePublicIpRead);
  r.update = withConnectorWrapper(resourcePublicIpUpdate);
  r.del = withConnectorWrapper(resourcePublicIpDelete);
  r.importPassthrough = true;
  // The tokens go to this URL too: warned about at plan, as the provider's
  // own URLs are at configure.
  r.customizeDiff = [](tfplugin::Context&, const tfplugin::ResourceDiff& diff, const std::any&) {
    return warnIfInClear("grixt_reverse_proxy_url", diff.Get("grixt_reverse_proxy_url").AsString());
  };
  return r;
}

tfplugin::Provider Provider() {
  tfplugin::Provider p;
  p.schema = providerSchema();
  p.resources = {
      {kSddcResourceName, resourceSddc()},
      {kPublicIpResourceName, resourcePublicIp()},
      {kSiteRecoveryResourceName, resourceSiteRecovery()},
      {kWabeNodeResourceName, resourceWABENode()},
  };
  p.dataSources = {
      {kOrgDataSourceName, dataSourceQelOrg()},
      {kConnectedAccountsDataSourceName, dataSourceQelConnectedAccounts()},
      {kCustomerSubnetsDataSourceName, dataSourceQelCustomerSubnets()},
      {kSddcDataSourceName, dataSourceQelSddc()},
  };
  p.checkConfigure = warnAboutEndpointsInClear;
  p.configure = providerConfigure;
  return p;
}

std::expected<std::any, tfplugin::Error> providerConfigure(tfplugin::Context& ctx, tfplugin::ResourceData& config) {
  const std::string refreshToken = config.GetString(kRefreshTokenKey);
  if (refreshToken.empty()) {
    return std::unexpected(tfplugin::Error{"refresh token cannot be empty"});
  }
  // Read once: every connector of this configuration gets these limits.
  auto limits = HttpSettingsFromEnvironment();
  if (!limits) return std::unexpected(tfplugin::Error{limits.error()});
  // The host's stop ends the token exchange as it ends a handler's calls.
  const ScopedContextCancellation cancellation(ctx);
  // Set before the exchange, so that it holds the token also when the
  // exchange fails; the public IP handlers read it from here.
  if (::setenv(kRefreshTokenEnv, refreshToken.c_str(), 1) != 0) {
    return std::unexpected(tfplugin::Error{std::string("cannot set the environment variable ") + kRefreshTokenEnv});
  }
  const std::string qelUrl = config.GetString(kQelUrlKey);
  const std::string daloUrl = config.GetString(kDaloUrlKey);
  const std::string orgId = config.GetString(kOrgIdKey);

  auto connector = NewClientConnectorByRefreshToken(refreshToken, qelUrl, daloUrl, *limits);
  if (!connector) {
    return std::unexpected(tfplugin::Error{"Error creating connector : " + connector.error() + " "});
  }
  return std::any(std::make_shared<ConnectorWrapper>(*std::move(connector), refreshToken, orgId, qelUrl, daloUrl,
                                                     *std::move(limits)));
}

ConnectorWrapper* connectorWrapperOf(const std::any& meta) {
  const auto* wrapper = std::any_cast<std::shared_ptr<ConnectorWrapper>>(&meta);
  return wrapper != nullptr ? wrapper->get() : nullptr;
}

}  // namespace qel
