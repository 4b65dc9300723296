// The SDDC creation request built from a `qel_sddc` configuration.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "services/qel/model/sddc_config.hpp"
#include "tfplugin/resource_data.hpp"
#include "tfplugin/value.hpp"

namespace qel {

// The `account_link_sddc_config` blocks, in order, as the records the
// request carries; no blocks give no records (the field is left out).
std::vector<services::model::AccountLinkSddcConfig> expandAccountLinkSddcConfig(const tfplugin::ValueList& blocks);

// The number the service takes for a `storage_capacity` label: 0 when the
// label is blank, and 0 for a label the table does not know.
std::int64_t storageCapacityNumber(const std::string& label);

// The creation request for the configuration `d` holds. Strings the
// configuration leaves unset go out present and empty, except `sddc_type`,
// which is left out when empty.
services::model::AwsSddcConfig awsSddcConfigOf(const tfplugin::ResourceData& d);

}  // namespace qel
