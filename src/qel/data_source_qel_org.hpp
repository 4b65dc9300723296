// Data source `qel_org`: the organisation of the provider configuration.
#pragma once

#include <any>

#include "qel/handler.hpp"

namespace qel {

inline constexpr const char* kOrgDataSourceName = "qel_org";

tfplugin::Resource dataSourceQelOrg();

tfplugin::Result dataSourceQelOrgRead(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper);

}  // namespace qel
