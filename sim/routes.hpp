#pragma once
// The simulator's HTTP routes, one function per API group.
#include <httplib.h>

#include "sim/sim_context.hpp"

namespace qelsim {

// The console's token endpoint.
void add_console_routes(httplib::Server& server, SimContext& ctx);
// Organisations.
void add_org_routes(httplib::Server& server, SimContext& ctx);
// Connected accounts and compatible subnets.
void add_account_link_routes(httplib::Server& server, SimContext& ctx);
// SDDCs and their hosts.
void add_sddc_routes(httplib::Server& server, SimContext& ctx);
// Tasks of the qel API.
void add_task_routes(httplib::Server& server, SimContext& ctx);
// Site recovery, recovery-manager nodes and disaster-recovery tasks.
void add_draas_routes(httplib::Server& server, SimContext& ctx);
// The network reverse proxy of each SDDC (public IPs).
void add_network_routes(httplib::Server& server, SimContext& ctx);
// The admin endpoint under "/_sim/" (no access token needed).
void add_admin_routes(httplib::Server& server, SimContext& ctx);

// A handler that needs the context, bound to it.
using ContextHandler = void (*)(SimContext&, const httplib::Request&, httplib::Response&);
inline httplib::Server::Handler bind_route(SimContext& ctx, ContextHandler fn) {
  return [&ctx, fn](const httplib::Request& req, httplib::Response& res) { fn(ctx, req, res); };
}

// The token endpoint's path.
inline constexpr const char* kTokenPath = "/dalo/gateway/am/api/auth/api-tokens/authorize";
// Everything under this prefix is the admin endpoint.
inline constexpr const char* kAdminPrefix = "/_sim/";

}  // namespace qelsim
