// Planning a resource's new state by the host's rules: configured values
// as they are, defaults for unset attributes, computed attributes unknown
// where the apply decides them (a new or replaced object) and kept from the
// prior state otherwise, every other unset attribute null; attributes that
// force replacement and changed are reported.
#pragma once

#include <vector>

#include "tfplugin/diagnostics.hpp"
#include "tfplugin/internal/block.hpp"
#include "tfplugin/internal/defaults.hpp"
#include "tfplugin/value.hpp"

namespace tfplugin::internal {

struct PlannedChange {
  Value planned;
  std::vector<Path> requiresReplace;
};

// prior null: a create; config null: a destroy (planned null). Defaults
// that are missing or malformed plan as null; ValidateConfig reports them.
PlannedChange PlanChange(const Block& block, const Value& prior, const Value& config, const EnvLookup& env);

// The configuration with defaults applied, as a provider configuration or a
// data source sees it (computed attributes unknown).
PlannedChange ApplyDefaults(const Block& block, const Value& config, const EnvLookup& env);

}  // namespace tfplugin::internal
