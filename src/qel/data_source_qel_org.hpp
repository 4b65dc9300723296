// Data source `qel_org`: the organisation of the provider configuration.
#pragma once

#include <any>

#include "tfplugin/resource.hpp"

namespace qel {

inline constexpr const char* kOrgDataSourceName = "qel_org";

tfplugin::Resource dataSourceQelOrg();

tfplugin::Status dataSourceQelOrgRead(tfplugin::Context& ctx, tfplugin::ResourceData& d, const std::any& meta);

}  // namespace qel
