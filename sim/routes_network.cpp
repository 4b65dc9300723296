// The network reverse proxy of each SDDC. An SDDC's
// "grix_api_public_endpoint_url" is
//   <base>/grix/reverse-proxy/api/orgs/{org}/sddcs/{sddc}/sks-grixt-manager
// and clients call "/cloud-service/api/v1/infra/..." on it once the
// "/sks-grixt-manager" segment is removed. Only public IPs are served.
#include <algorithm>

#include "sim/http_replies.hpp"
#include "sim/object_reader.hpp"
#include "sim/records.hpp"
#include "sim/route_lookups.hpp"
#include "sim/routes.hpp"

namespace qelsim {
namespace {

// Keeps a pool of public IPs for each SDDC, keyed by an id the client picks in the path. PUT
// creates or renames an entry, and GET, list and DELETE work on the same pool. Every handler goes
// through proxied_sddc_or_reply first, so nothing is served unless the SDDC is READY. Changes take
// effect at once, with no task to poll.
constexpr const char* kPublicIps =
    R"(/grix/reverse-proxy/api/orgs/([^/]+)/sddcs/([^/]+)/cloud-service/api/v1/infra/public-ips)";
// Per SDDC. The message in put_public_ip spells out the 16.
constexpr size_t kMaxPublicIps = 16;

// The SDDC behind the proxy; only a READY SDDC's network manager answers.
Sddc* proxied_sddc_or_reply(SimState& s, const httplib::Request& req, httplib::Response& res) {
  // A null result means the reply is already written, here or below, so callers only return.
  Sddc* sddc = find_sddc_or_reply(s, req.matches[1], req.matches[2], req, res);
  if (sddc && sddc->state != "READY") {
    reply_error(res, req, 404,
                "The network manager of SDDC " + sddc->id + " is not reachable while it is " + sddc->state + ".");
    return nullptr;
  }
  return sddc;
}

void put_public_ip(SimContext& ctx, const httplib::Request& req, httplib::Response& res) {
  auto body = json_body(req);
  // A body that cannot be parsed is refused before the SDDC is looked up, whereas wrong fields are
  // reported after it.
  if (!body) return reply_error(res, req, 400, body.error());
  std::string error;
  ObjectReader r(*body, "public_ip", error);
  std::string bodyId = r.optional_string("id", "");
  std::string displayName = r.optional_string("display_name", "");
  std::string id = req.matches[3];
  // The id in the body is optional but must agree with the path. An earlier reader error is kept
  // rather than overwritten.
  if (error.empty() && !bodyId.empty() && bodyId != id)
    error = "public_ip.id \"" + bodyId + "\" differs from the id in the path \"" + id + "\"";
  with_state(ctx, [&](SimState& s, SimTime) {
    Sddc* sddc = proxied_sddc_or_reply(s, req, res);
    if (!sddc) return;
    if (!error.empty()) return reply_error(res, req, 400, error);
    auto& pool = s.public_ips[sddc->id];
    auto it = pool.find(id);
    // The limit applies to new ids only, so an entry can still be renamed when the pool is full.
    if (it == pool.end()) {
      if (pool.size() >= kMaxPublicIps)
        return reply_error(res, req, 400, "SDDC " + sddc->id + " has no public IP left (at most 16).");
      // The counter is shared by all SDDCs and does not go back on deletion, so a freed address is
      // not handed out next. The last two octets come from n: 249 gives 0 and 250, 250 gives 1 and
      // 1. They repeat after 62,500 numbers.
      int64_t n = s.next_public_ip++;
      PublicIp ip{id, displayName, "52.40." + std::to_string(n / 250 % 250) + "." + std::to_string(n % 250 + 1)};
      it = pool.emplace(id, ip).first;
    } else {
      // A PUT without display_name reads it as empty and so clears the name.
      it->second.display_name = displayName;  // the same PUT renames
    }
    reply_json(res, 200, public_ip_record(it->second));
  });
}

void get_public_ip(SimContext& ctx, const httplib::Request& req, httplib::Response& res) {
  with_state(ctx, [&](SimState& s, SimTime) {
    Sddc* sddc = proxied_sddc_or_reply(s, req, res);
    if (!sddc) return;
    std::string id = req.matches[3];
    auto& pool = s.public_ips[sddc->id];
    auto it = pool.find(id);
    if (it == pool.end()) return reply_error(res, req, 404, "Public IP " + id + " not found.");
    reply_json(res, 200, public_ip_record(it->second));
  });
}

void list_public_ips(SimContext& ctx, const httplib::Request& req, httplib::Response& res) {
  with_state(ctx, [&](SimState& s, SimTime) {
    Sddc* sddc = proxied_sddc_or_reply(s, req, res);
    if (!sddc) return;
    std::vector<PublicIp> ips;
    for (const auto& [id, ip] : s.public_ips[sddc->id]) ips.push_back(ip);
    // Sorts a copy by byte order, so "B" precedes "a". Equal names keep the pool's order.
    std::stable_sort(ips.begin(), ips.end(),
                     [](const PublicIp& a, const PublicIp& b) { return a.display_name < b.display_name; });
    reply_json(res, 200, public_ips_list_record(ips));
  });
}

void delete_public_ip(SimContext& ctx, const httplib::Request& req, httplib::Response& res) {
  auto force = bool_param(req, "force", false);
  with_state(ctx, [&](SimState& s, SimTime) {
    Sddc* sddc = proxied_sddc_or_reply(s, req, res);
    if (!sddc) return;
    if (!force) return reply_error(res, req, 400, force.error());
    std::string id = req.matches[3];
    auto& pool = s.public_ips[sddc->id];
    // erase returns the number removed, so a second DELETE of the same id gets a 404. A deletion
    // frees one of the 16 places.
    if (pool.erase(id) == 0) return reply_error(res, req, 404, "Public IP " + id + " not found.");
    res.status = 204;
  });
}

}  // namespace

void add_network_routes(httplib::Server& server, SimContext& ctx) {
  std::string list = kPublicIps;
  std::string one = list + "/([^/]+)";
  server.Put(one, bind_route(ctx, put_public_ip));
  server.Get(one, bind_route(ctx, get_public_ip));
  server.Get(list, bind_route(ctx, list_public_ips));
  server.Delete(one, bind_route(ctx, delete_public_ip));
}

}  // namespace qelsim
