// Data source `qel_connected_accounts`: the connected AWS account with a
// given account number.
#pragma once

#include <any>

#include "tfplugin/resource.hpp"

namespace qel {

inline constexpr const char* kConnectedAccountsDataSourceName = "qel_connected_accounts";

tfplugin::Resource dataSourceQelConnectedAccounts();

tfplugin::Status dataSourceQelConnectedAccountsRead(tfplugin::Context& ctx, tfplugin::ResourceData& d,
                                                    const std::any& meta);

}  // namespace qel
