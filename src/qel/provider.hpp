// The provider definition: configuration schema, registry of resource types
// and data sources, and the configure step that every handler's `meta`
// comes from.
#pragma once

#include <any>
#include <expected>

#include "qel/clientconnector.hpp"
#include "tfplugin/provider.hpp"

namespace qel {

// Configuration keys of the provider block.
inline constexpr const char* kRefreshTokenKey = "refresh_token";
inline constexpr const char* kOrgIdKey = "org_id";
inline constexpr const char* kQelUrlKey = "qel_url";
inline constexpr const char* kDaloUrlKey = "dalo_url";
// Environment variables: defaults of `refresh_token` and `org_id`; the
// configure step also writes the refresh token back to "API_TOKEN", where the
// reverse-proxy connector of the public IP handlers picks it up.
inline constexpr const char* kRefreshTokenEnv = "API_TOKEN";
inline constexpr const char* kOrgIdEnv = "ORG_ID";

tfplugin::Provider Provider();

// On success `meta` holds a std::shared_ptr<ConnectorWrapper>, shared by
// every handler until the process ends.
std::expected<std::any, tfplugin::Error> providerConfigure(tfplugin::Context& ctx, tfplugin::ResourceData& config);

// The wrapper a handler's `meta` carries; nullptr when it holds none (a
// handler called without a configured provider).
ConnectorWrapper* connectorWrapperOf(const std::any& meta);

// `qel_public_ip` is declared with the provider; its handlers live in
// resource_qel_public_ip.
tfplugin::Resource resourcePublicIp();

}  // namespace qel
