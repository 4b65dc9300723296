// Resource type `qel_wabe_node`: one additional recovery-manager (wabe) node
// of an SDDC whose site recovery is active. Every attribute replaces the
// node, so there is no update.
#pragma once

#include <any>

#include "qel/handler.hpp"

namespace qel {

inline constexpr const char* kWabeNodeResourceName = "qel_wabe_node";
// Between the parts of an import id: "<sddc id>,<suffix>,<node id>" or
// "<sddc id>,<suffix>".
inline constexpr char kWabeNodeImportIdSeparator = ',';

tfplugin::Resource resourceWABENode();

tfplugin::Result resourceWABENodeCreate(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper);
tfplugin::Result resourceWABENodeRead(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper);
tfplugin::Result resourceWABENodeDelete(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper);

}  // namespace qel
