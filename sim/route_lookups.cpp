/*
 * Finds objects for the routes and writes the 404 reply itself when there is none, so a caller
 * that gets null must return without replying again. A pointer returned refers into the state and
 * lasts only as long as its entry.
 */
#include "sim/route_lookups.hpp"

#include "sim/http_replies.hpp"

namespace qelsim {

const Org* find_org_or_reply(const SimState& state, const std::string& orgId, const httplib::Request& req,
                             httplib::Response& res) {
  auto it = state.orgs.find(orgId);
  if (it != state.orgs.end()) return &it->second;
  reply_error(res, req, 404, "Organization " + orgId + " not found.");
  return nullptr;
}

Sddc* find_sddc_or_reply(SimState& state, const std::string& orgId, const std::string& sddcId,
                         const httplib::Request& req, httplib::Response& res) {
  if (!find_org_or_reply(state, orgId, req, res)) return nullptr;
  auto it = state.sddcs.find(sddcId);
  // An SDDC of another organisation or a deleted one gets the same reply as an unknown id.
  if (it != state.sddcs.end() && it->second.org_id == orgId && it->second.state != "DELETED") return &it->second;
  reply_error(res, req, 404, "SDDC " + sddcId + " not found in organization " + orgId + ".");
  return nullptr;
}

}  // namespace qelsim
