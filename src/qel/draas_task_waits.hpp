// The two waits for the tasks of the disaster-recovery service, shared by
// `qel_site_recovery` and `qel_wabe_node` (both on the shared task wait):
//
// - activation (site recovery switched on, a node provisioned): every poll
//   builds its task client on the wrapper's connector of that moment, so
//   that after a renewal of the access token (on the unauthenticated error)
//   the next poll carries the new token; a failed look-up otherwise ends
//   with "Error describing instance: %s";
// - deactivation (site recovery switched off, a node removed): one task
//   client for the whole wait, no renewal; the caller words a failed
//   look-up.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "qel/clientconnector.hpp"
#include "tfplugin/context.hpp"
#include "tfplugin/diagnostics.hpp"
#include "tfplugin/resource_data.hpp"
#include "tfplugin/retry.hpp"

namespace qel {

struct DraasTaskWait {
  std::string operation;  // names the wait in progress lines: "qel_site_recovery create"
  std::string taskId;
  std::chrono::milliseconds timeout{0};
  // Runs once the task has finished; its result ends the wait (activation).
  std::function<tfplugin::Result()> onFinished;
};

tfplugin::Result waitForActivation(const tfplugin::Context& ctx, ConnectorWrapper& wrapper, const DraasTaskWait& wait,
                                   const tfplugin::RetryClock& clock);

// Waits until the task has finished, then clears the resource id (the
// object is gone). A failed look-up ends the wait with `failurePrefix`,
// " : " and the error's text.
tfplugin::Result waitForDeactivation(const tfplugin::Context& ctx, ConnectorWrapper& wrapper, tfplugin::ResourceData& d,
                                     const DraasTaskWait& wait, const std::string& failurePrefix,
                                     const tfplugin::RetryClock& clock);

}  // namespace qel
