// Handlers of resource type `qel_public_ip` (its schema is declared with the
// provider): a public IP address of an SDDC, managed through the SDDC's
// network manager reverse-proxy endpoint.
#pragma once

#include <any>

#include "qel/handler.hpp"

namespace qel {

inline constexpr const char* kPublicIpResourceName = "qel_public_ip";
// Between the proxy URL and the id in an import id of the form
// "<grixt_reverse_proxy_url>,<id>"; a plain id imports as it is.
inline constexpr char kPublicIpImportIdSeparator = ',';

tfplugin::Result resourcePublicIpCreate(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper);
tfplugin::Result resourcePublicIpRead(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper);
tfplugin::Result resourcePublicIpUpdate(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper);
tfplugin::Result resourcePublicIpDelete(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper);

}  // namespace qel
