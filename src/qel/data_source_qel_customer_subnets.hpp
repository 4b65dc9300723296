// Data source `qel_customer_subnets`: the customer's subnets that the
// service offers for linking an SDDC.
#pragma once

#include <any>

#include "tfplugin/resource.hpp"

namespace qel {

inline constexpr const char* kCustomerSubnetsDataSourceName = "qel_customer_subnets";

tfplugin::Resource dataSourceQelCustomerSubnets();

tfplugin::Status dataSourceQelCustomerSubnetsRead(tfplugin::Context& ctx, tfplugin::ResourceData& d,
                                                  const std::any& meta);

}  // namespace qel
