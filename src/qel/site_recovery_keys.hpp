// The attribute names of `qel_site_recovery`, named once: the schema, what
// a read writes and the plan's suffix adoption use these.
#pragma once

namespace qel::site_recovery_keys {

inline constexpr const char* kSddcId = "sddc_id";
inline constexpr const char* kSiteRecoveryState = "site_recovery_state";
inline constexpr const char* kUserId = "user_id";
inline constexpr const char* kUserName = "user_name";
inline constexpr const char* kWabeNode = "wabe_node";
inline constexpr const char* kJpqNode = "jpq_node";
inline constexpr const char* kWabeExtensionKeySuffix = "wabe_extension_key_suffix";

}  // namespace qel::site_recovery_keys
