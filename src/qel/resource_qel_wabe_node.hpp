// Resource type `qel_wabe_node`: one additional recovery-manager (wabe) node
// of an SDDC whose site recovery is active. Every attribute replaces the
// node, so there is no update.
#pragma once

#include <any>

#include "tfplugin/resource.hpp"

namespace qel {

inline constexpr const char* kWabeNodeResourceName = "qel_wabe_node";

tfplugin::Resource resourceWABENode();

tfplugin::Status resourceWABENodeCreate(tfplugin::Context& ctx, tfplugin::ResourceData& d, const std::any& meta);
tfplugin::Status resourceWABENodeRead(tfplugin::Context& ctx, tfplugin::ResourceData& d, const std::any& meta);
tfplugin::Status resourceWABENodeDelete(tfplugin::Context& ctx, tfplugin::ResourceData& d, const std::any& meta);

}  // namespace qel
