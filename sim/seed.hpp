#pragma once
// Seed data: the organisations, connected accounts, customer VPCs, refresh
// tokens and user the simulator starts with. A seed is JSON; the same layout
// forms the first part of a state file.
#include <expected>
#include <string>
#include <vector>

#include "sim/sim_state.hpp"

namespace qelsim {

// The seed used when no seed file or state file is given.
const json& default_seed();

// Builds the seeded part of a state from seed JSON, checking every member;
// the error names the offending member by its path ("orgs[0].vpcs[1].vpc_id").
std::expected<SimState, std::string> state_from_seed(const json& seed, SimTime now);

// Command-line changes to whichever seed is in effect.
struct SeedOverrides {
  std::vector<std::string> extraRefreshTokens;  // accepted besides the seed's own
  std::string orgId;  // when set, replaces the id of the first organisation
};

void apply_seed_overrides(SimState& state, const SeedOverrides& overrides);

// The seeded part of a state, in seed layout.
json seed_from_state(const SimState& state);

}  // namespace qelsim
