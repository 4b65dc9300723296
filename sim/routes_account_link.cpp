// Account linking: the organisation's connected AWS accounts and the
// customer subnets they offer for linking an SDDC.
#include <algorithm>
#include <cctype>

#include "sim/appliances.hpp"
#include "sim/http_replies.hpp"
#include "sim/records.hpp"
#include "sim/route_lookups.hpp"
#include "sim/routes.hpp"

namespace qelsim {
namespace {

// The first group captures the organisation's id, read as matches[1]; a group added after the
// prefix starts at matches[2].
constexpr const char* kPrefix = R"(/qel/api/orgs/([^/]+)/account-link)";

// The four-iterator form of std::equal also compares lengths, so a prefix does not match. The
// unsigned char parameters matter because std::tolower is undefined for negative values.
bool same_text_ignoring_case(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

void get_compatible_subnets(SimContext& ctx, const httplib::Request& req, httplib::Response& res) {
  with_state(ctx, [&](SimState& s, SimTime) {
    std::string org = req.matches[1];
    if (!find_org_or_reply(s, org, req, res)) return;
    std::string account = req.get_param_value("linkedAccountId");
    std::string region = req.get_param_value("region");
    if (region.empty()) return reply_error(res, req, 400, "The query parameter region is required.");
    // The account is an optional filter. An unknown one, or one of another organisation, is an
    // error rather than an empty result.
    if (!account.empty()) {
      bool known = std::any_of(s.accounts.begin(), s.accounts.end(),
                               [&](const ConnectedAccount& a) { return a.org_id == org && a.id == account; });
      if (!known) return reply_error(res, req, 400, "Connected account " + account + " not found.");
    }
    // Points into s.vpcs, which must not change until the record has been built.
    std::vector<const CustomerVpc*> vpcs;
    for (const auto& v : s.vpcs) {
      if (v.org_id != org || (!account.empty() && v.connected_account_id != account)) continue;
      // The API takes "US_WEST_2"; the subnets carry AWS names ("us-west-2").
      if (aws_region_name(v.region) != aws_region_name(region)) continue;
      vpcs.push_back(&v);
    }
    reply_json(res, 200, compatible_subnets_record(vpcs));
  });
}

// Answers with the organisation's first compatible subnet.
void post_compatible_subnets(SimContext& ctx, const httplib::Request& req, httplib::Response& res) {
  // The request's body is not read. "First" means the order of s.vpcs, then of each VPC's subnets.
  with_state(ctx, [&](SimState& s, SimTime) {
    std::string org = req.matches[1];
    if (!find_org_or_reply(s, org, req, res)) return;
    for (const auto& v : s.vpcs) {
      if (v.org_id != org) continue;
      for (const auto& sn : v.subnets)
        if (sn.compatible) return reply_json(res, 200, aws_subnet_record(v, sn));
    }
    reply_error(res, req, 400, "The organization has no compatible subnet.");
  });
}

void get_connected_accounts(SimContext& ctx, const httplib::Request& req, httplib::Response& res) {
  with_state(ctx, [&](SimState& s, SimTime) {
    std::string org = req.matches[1];
    if (!find_org_or_reply(s, org, req, res)) return;
    std::string provider = req.get_param_value("provider");
    json out = json::array();
    // Without a provider, all the organisation's accounts are listed; no match gives an empty
    // array with status 200.
    for (const auto& a : s.accounts)
      if (a.org_id == org && (provider.empty() || same_text_ignoring_case(provider, a.provider)))
        out.push_back(connected_account_record(a, s.user));
    reply_json(res, 200, out);
  });
}

void delete_connected_account(SimContext& ctx, const httplib::Request& req, httplib::Response& res) {
  auto force = bool_param(req, "forceEvenWhenSddcPresent", false);
  // Tests whether the parameter could be read, not its value; the value is *force, used further
  // down.
  if (!force) return reply_error(res, req, 400, force.error());
  with_state(ctx, [&](SimState& s, SimTime) {
    std::string org = req.matches[1];
    std::string id = req.matches[2];
    if (!find_org_or_reply(s, org, req, res)) return;
    auto it = std::find_if(s.accounts.begin(), s.accounts.end(),
                           [&](const ConnectedAccount& a) { return a.org_id == org && a.id == id; });
    if (it == s.accounts.end()) return reply_error(res, req, 404, "Connected account " + id + " not found.");
    // Any SDDC of the organisation that is not deleted blocks the removal if one of its links
    // names this account. A link without the member yields "" and so does not match.
    bool inUse = std::any_of(s.sddcs.begin(), s.sddcs.end(), [&](const auto& entry) {
      const Sddc& sddc = entry.second;
      if (sddc.org_id != org || sddc.state == "DELETED") return false;
      for (const auto& link : sddc.account_link_sddc_config)
        if (link.value("connected_account_id", "") == id) return true;
      return false;
    });
    if (inUse && !*force) return reply_error(res, req, 400, "Connected account " + id + " is linked to an SDDC.");
    // The record is built before the erase, which invalidates `it`.
    json record = connected_account_record(*it, s.user);
    // The account's VPCs go with it, so the subnet routes stop offering them. With force, the
    // links in an SDDC's configuration stay as they are.
    std::erase_if(s.vpcs, [&](const CustomerVpc& v) { return v.org_id == org && v.connected_account_id == id; });
    s.accounts.erase(it);
    reply_json(res, 200, record);
  });
}

}  // namespace

void add_account_link_routes(httplib::Server& server, SimContext& ctx) {
  std::string prefix = kPrefix;
  // The handlers keep a reference to `ctx`, so it must outlive the server's use of these routes.
  auto bind = [&ctx](ContextHandler fn) { return bind_route(ctx, fn); };
  server.Get(prefix + "/compatible-subnets", bind(get_compatible_subnets));
  server.Post(prefix + "/compatible-subnets", bind(post_compatible_subnets));
  server.Get(prefix + "/connected-accounts", bind(get_connected_accounts));
  server.Delete(prefix + R"(/connected-accounts/([^/]+))", bind(delete_connected_account));
}

}  // namespace qelsim
