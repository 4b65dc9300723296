// Resource type `qel_site_recovery`: site recovery switched on for an SDDC,
// with the recovery-manager (wabe) and replication (jpq) nodes it reports.
#pragma once

#include <any>
#include <chrono>

#include "qel/handler.hpp"
#include "tfplugin/retry.hpp"

namespace qel {

inline constexpr const char* kSiteRecoveryResourceName = "qel_site_recovery";
// Between the SDDC id and the suffix in an import id of the form
// "<sddc id>,<wabe_extension_key_suffix>"; a plain SDDC id imports as it is.
inline constexpr char kSiteRecoveryImportIdSeparator = ',';

// Shared by `qel_site_recovery` and `qel_wabe_node`. The trailing blank is
// part of the text users see.
inline constexpr const char* kWabeExtensionKeySuffixDescription =
    "The custom extension suffix for WABE must contain 13 characters or less, be composed of letters, numbers, "
    "., - characters only. The suffix is appended to com.zandor.hqzDr- to form the full extension key. ";
inline constexpr const char* kSddcIdDescription = "SDDC identifier";

// What an update that changes the suffix waits between deactivating and
// activating site recovery again. Fixed: nothing shortens it.
inline constexpr std::chrono::minutes kReactivationPause{15};

// The plan's warning on a changed suffix of an existing site recovery.
inline constexpr const char* kSuffixChangeWarning =
    "changing it switches site recovery off for about 15 minutes and activates it again";

// The resource as the provider registers it, waiting on the steady clock.
tfplugin::Resource resourceSiteRecovery();
// The same, its waits and the update's pause on `clock` (tests), which the
// resource's handlers keep a copy of.
tfplugin::Resource resourceSiteRecovery(tfplugin::RetryClock clock);

tfplugin::Result resourceSiteRecoveryCreate(tfplugin::Context& ctx, tfplugin::ResourceData& d,
                                            ConnectorWrapper& wrapper);
tfplugin::Result resourceSiteRecoveryRead(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper);
tfplugin::Result resourceSiteRecoveryUpdate(tfplugin::Context& ctx, tfplugin::ResourceData& d,
                                            ConnectorWrapper& wrapper);
tfplugin::Result resourceSiteRecoveryDelete(tfplugin::Context& ctx, tfplugin::ResourceData& d,
                                            ConnectorWrapper& wrapper);

}  // namespace qel
