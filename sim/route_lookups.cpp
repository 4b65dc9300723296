#include "sim/route_lookups.hpp"

#include "sim/http_replies.hpp"

namespace qelsim {

const Org* find_org_or_reply(const SimState& state, const std::string& org_id, const httplib::Request& req,
                             httplib::Response& res) {
  auto it = state.orgs.find(org_id);
  if (it != state.orgs.end()) return &it->second;
  reply_error(res, req, 404, "Organization " + org_id + " not found.");
  return nullptr;
}

Sddc* find_sddc_or_reply(SimState& state, const std::string& org_id, const std::string& sddc_id,
                         const httplib::Request& req, httplib::Response& res) {
  if (!find_org_or_reply(state, org_id, req, res)) return nullptr;
  auto it = state.sddcs.find(sddc_id);
  if (it != state.sddcs.end() && it->second.org_id == org_id && it->second.state != "DELETED") return &it->second;
  reply_error(res, req, 404, "SDDC " + sddc_id + " not found in organization " + org_id + ".");
  return nullptr;
}

}  // namespace qelsim
