// Resource type `qel_sddc`: one software-defined data centre on AWS.
#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <string>

#include "tfplugin/resource.hpp"

namespace qel {

inline constexpr const char* kSddcResourceName = "qel_sddc";

tfplugin::Resource resourceSddc();

tfplugin::Status resourceSddcCreate(tfplugin::Context& ctx, tfplugin::ResourceData& d, const std::any& meta);
tfplugin::Status resourceSddcRead(tfplugin::Context& ctx, tfplugin::ResourceData& d, const std::any& meta);
tfplugin::Status resourceSddcUpdate(tfplugin::Context& ctx, tfplugin::ResourceData& d, const std::any& meta);
tfplugin::Status resourceSddcDelete(tfplugin::Context& ctx, tfplugin::ResourceData& d, const std::any& meta);

// Plan-time check between the planned host instance type and storage
// capacity: "I3_METAL" hosts take no capacity, "R5_METAL" hosts need one.
tfplugin::Status resourceSddcCustomizeDiff(tfplugin::Context& ctx, const tfplugin::ResourceDiff& diff,
                                           const std::any& meta);

// `storage_capacity` label to the number the service expects. Built once, on
// the first call (the process entry makes that call before serving), and
// never changed afterwards.
const std::map<std::string, int64_t>& storageCapacityTable();

}  // namespace qel
