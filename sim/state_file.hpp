#pragma once
// Saving the simulator's state to a JSON file and loading it back, so a user
// can stop the simulator and carry on later. Access tokens are not saved:
// after a restart clients exchange their refresh token again.
#include <expected>
#include <string>

#include "sim/sim_state.hpp"

namespace qelsim {

json state_to_json(const SimState& state);
std::expected<SimState, std::string> state_from_json(const json& j, SimTime now);

// Reads one JSON document; the error names the file.
std::expected<json, std::string> read_json_file(const std::string& path);

// Writes the state through a temporary file and a rename, readable by the
// owner only (the file holds refresh tokens and SDDC passwords).
std::expected<void, std::string> save_state_file(const std::string& path, const SimState& state);

}  // namespace qelsim
