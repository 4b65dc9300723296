// Resource type `qel_sddc`: one software-defined data centre on AWS.
#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <string>

#include "qel/handler.hpp"

namespace qel {

inline constexpr const char* kSddcResourceName = "qel_sddc";

tfplugin::Resource resourceSddc();

tfplugin::Result resourceSddcCreate(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper);
tfplugin::Result resourceSddcRead(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper);
tfplugin::Result resourceSddcUpdate(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper);
tfplugin::Result resourceSddcDelete(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper);

// Plan-time check between the planned host instance type and storage
// capacity: "I3_METAL" hosts take no capacity, "R5_METAL" hosts need one.
tfplugin::Result resourceSddcCustomizeDiff(tfplugin::Context& ctx, const tfplugin::ResourceDiff& diff,
                                           const std::any& meta);

// `storage_capacity` label to the number the service expects. Built once, on
// the first call (the process entry makes that call before serving), and
// never changed afterwards.
const std::map<std::string, int64_t>& storageCapacityTable();

}  // namespace qel
