// The clock the handlers wait on when the host runs them: the steady clock,
// and pauses that end early when the host asks the provider to stop. Unit
// tests hand the handlers a fake one instead.
#pragma once

#include "tfplugin/retry.hpp"

namespace qel {

const tfplugin::RetryClock& steadyRetryClock();

}  // namespace qel
