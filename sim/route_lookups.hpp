#pragma once
// Look-ups the API routes share; each replies with the service's error and
// returns null when the object is not there.
#include <httplib.h>

#include <string>

#include "sim/sim_state.hpp"

namespace qelsim {

const Org* find_org_or_reply(const SimState& state, const std::string& orgId, const httplib::Request& req,
                             httplib::Response& res);

// An SDDC of the organisation that has not been deleted (404 otherwise).
Sddc* find_sddc_or_reply(SimState& state, const std::string& orgId, const std::string& sddcId,
                         const httplib::Request& req, httplib::Response& res);

}  // namespace qelsim
