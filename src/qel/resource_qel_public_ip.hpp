// Handlers of resource type `qel_public_ip` (its schema is declared with the
// provider): a public IP address of an SDDC, managed through the SDDC's
// network manager reverse-proxy endpoint.
#pragma once

#include <any>

#include "qel/handler.hpp"

namespace qel {

inline constexpr const char* kPublicIpResourceName = "qel_public_ip";

tfplugin::Result resourcePublicIpCreate(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper);
tfplugin::Result resourcePublicIpRead(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper);
tfplugin::Result resourcePublicIpUpdate(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper);
tfplugin::Result resourcePublicIpDelete(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper);

}  // namespace qel
