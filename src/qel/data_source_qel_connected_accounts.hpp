// Data source `qel_connected_accounts`: the connected AWS account with a
// given account number.
#pragma once

#include <any>

#include "qel/handler.hpp"

namespace qel {

inline constexpr const char* kConnectedAccountsDataSourceName = "qel_connected_accounts";

tfplugin::Resource dataSourceQelConnectedAccounts();

tfplugin::Result dataSourceQelConnectedAccountsRead(tfplugin::Context& ctx, tfplugin::ResourceData& d,
                                                    ConnectorWrapper& wrapper);

}  // namespace qel
