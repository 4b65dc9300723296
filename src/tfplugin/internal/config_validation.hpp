// Checking a configuration against its block: the declared validators on
// every known value (keys such as "name" or "rule.0.port" in their
// messages), and required attributes that are unset and have no default.
#pragma once

#include "tfplugin/diagnostics.hpp"
#include "tfplugin/internal/block.hpp"
#include "tfplugin/internal/defaults.hpp"
#include "tfplugin/value.hpp"

namespace tfplugin::internal {

Diagnostics ValidateConfig(const Block& block, const Value& config, const EnvLookup& env);

}  // namespace tfplugin::internal
