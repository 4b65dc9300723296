// Resource type `qel_site_recovery`: site recovery switched on for an SDDC,
// with the recovery-manager (wabe) and replication (jpq) nodes it reports.
#pragma once

#include <any>

#include "qel/handler.hpp"

namespace qel {

inline constexpr const char* kSiteRecoveryResourceName = "qel_site_recovery";

// Shared by `qel_site_recovery` and `qel_wabe_node`. The trailing blank is
// part of the text users see.
inline constexpr const char* kWabeExtensionKeySuffixDescription =
    "The custom extension suffix for WABE must contain 13 characters or less, be composed of letters, numbers, "
    "., - characters only. The suffix is appended to com.zandor.hqzDr- to form the full extension key. ";
inline constexpr const char* kSddcIdDescription = "SDDC identifier";

tfplugin::Resource resourceSiteRecovery();

tfplugin::Result resourceSiteRecoveryCreate(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper);
tfplugin::Result resourceSiteRecoveryRead(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper);
tfplugin::Result resourceSiteRecoveryUpdate(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper);
tfplugin::Result resourceSiteRecoveryDelete(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper);

}  // namespace qel
