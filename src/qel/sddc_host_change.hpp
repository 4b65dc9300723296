// The change of a `qel_sddc`'s `num_host`, sound after an earlier apply
// that stopped waiting: it first waits for a creation or host change still
// running on the SDDC, then goes from the hosts the SDDC has (not from the
// count in the state) to the configured count, so that a change the service
// carried out is never sent again; nothing is sent when the SDDC already
// has that many hosts.
#pragma once

#include <functional>

#include "qel/clientconnector.hpp"
#include "tfplugin/context.hpp"
#include "tfplugin/diagnostics.hpp"
#include "tfplugin/resource_data.hpp"

namespace qel {

// `readAfterChange` runs once the host task has finished, after `num_host`
// is set to the configured count.
tfplugin::Result changeSddcHosts(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper,
                                 const std::function<tfplugin::Result()>& readAfterChange);

}  // namespace qel
