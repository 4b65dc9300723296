// Data source `qel_customer_subnets`: the customer's subnets that the
// service offers for linking an SDDC.
#pragma once

#include <any>

#include "qel/handler.hpp"

namespace qel {

inline constexpr const char* kCustomerSubnetsDataSourceName = "qel_customer_subnets";

tfplugin::Resource dataSourceQelCustomerSubnets();

tfplugin::Result dataSourceQelCustomerSubnetsRead(tfplugin::Context& ctx, tfplugin::ResourceData& d,
                                                  ConnectorWrapper& wrapper);

}  // namespace qel
