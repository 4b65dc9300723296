// Organisations: "/qel/api/orgs" and "/qel/api/orgs/{org}".
#include "sim/http_replies.hpp"
#include "sim/records.hpp"
#include "sim/route_lookups.hpp"
#include "sim/routes.hpp"

namespace qelsim {

// Serves read-only views of the organisations in the simulator state, either all of them as an
// array, empty if there are none, or one by its id. For an unknown id, find_org_or_reply writes
// the error and the handler adds nothing.
void add_org_routes(httplib::Server& server, SimContext& ctx) {
  server.Get("/qel/api/orgs", [&ctx](const httplib::Request&, httplib::Response& res) {
    with_state(ctx, [&](SimState& s, SimTime) {
      json orgs = json::array();
      for (const auto& [id, org] : s.orgs) orgs.push_back(org_record(org, s.user));
      reply_json(res, 200, orgs);
    });
  });

  server.Get(R"(/qel/api/orgs/([^/]+))", [&ctx](const httplib::Request& req, httplib::Response& res) {
    with_state(ctx, [&](SimState& s, SimTime) {
      if (const Org* org = find_org_or_reply(s, req.matches[1], req, res))
        reply_json(res, 200, org_record(*org, s.user));
    });
  });
}

}  // namespace qelsim
