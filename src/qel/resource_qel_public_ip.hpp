// Handlers of resource type `qel_public_ip` (its schema is declared with the
// provider): a public IP address of an SDDC, managed through the SDDC's
// network manager reverse-proxy endpoint.
#pragma once

#include <any>

#include "tfplugin/resource.hpp"

namespace qel {

inline constexpr const char* kPublicIpResourceName = "qel_public_ip";

tfplugin::Status resourcePublicIpCreate(tfplugin::Context& ctx, tfplugin::ResourceData& d, const std::any& meta);
tfplugin::Status resourcePublicIpRead(tfplugin::Context& ctx, tfplugin::ResourceData& d, const std::any& meta);
tfplugin::Status resourcePublicIpUpdate(tfplugin::Context& ctx, tfplugin::ResourceData& d, const std::any& meta);
tfplugin::Status resourcePublicIpDelete(tfplugin::Context& ctx, tfplugin::ResourceData& d, const std::any& meta);

}  // namespace qel
