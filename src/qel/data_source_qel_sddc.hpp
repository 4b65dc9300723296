// Data source `qel_sddc`: one SDDC of the configured organisation, by id,
// for configurations that use an SDDC made elsewhere.
#pragma once

#include "qel/handler.hpp"

namespace qel {

inline constexpr const char* kSddcDataSourceName = "qel_sddc";

tfplugin::Resource dataSourceQelSddc();

tfplugin::Result dataSourceQelSddcRead(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper);

}  // namespace qel
