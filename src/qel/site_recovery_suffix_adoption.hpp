// A `qel_site_recovery` imported by its SDDC id alone holds no suffix in
// state: the service's record does not carry one. The configuration's
// suffix then shows as a change, and carrying it out the usual way would
// switch site recovery off for the reactivation pause and on again with new
// nodes, for a suffix the service already has. When the state holds no
// suffix and a recovery-manager node of the SDDC matches the configured one
// by the resource's matching rule, the change is an adoption instead: the
// suffix goes into state and nothing is sent to the service.
//
// The host hands neither the import nor the refresh a configuration, so the
// adoption shows in the plan as an in-place change of the suffix alone; the
// plan says it is an adoption, and the update records it.
#pragma once

#include <any>
#include <expected>
#include <optional>
#include <string>

#include "qel/clientconnector.hpp"
#include "tfplugin/context.hpp"
#include "tfplugin/diagnostics.hpp"
#include "tfplugin/resource_data.hpp"

namespace qel {

// The host name of the node that makes the change of the suffix from
// `prior` to `planned` an adoption: `prior` blank, `planned` not, and a node
// of the SDDC's site recovery matching `planned`. Nothing when the change
// is a real one (no such node, or no site recovery at all); the error text
// when the look-up fails otherwise.
std::expected<std::optional<std::string>, std::string> suffixAdoptionNode(ConnectorWrapper& wrapper,
                                                                          const std::string& sddcId,
                                                                          const std::string& prior,
                                                                          const std::string& planned);

// Plan time, for the resource's diff customiser: a warning on the suffix
// that says the change is an adoption and sends nothing; success without
// diagnostics otherwise (a failed look-up included: the plan does not
// depend on it, the update looks again).
tfplugin::Result planSuffixAdoption(tfplugin::Context& ctx, const tfplugin::ResourceDiff& diff, const std::any& meta);

}  // namespace qel
