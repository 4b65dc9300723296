// The console's token endpoint: a form POST with "refresh_token=<token>"
// exchanges a known refresh token for a new access token.
#include <algorithm>

#include "sim/http_replies.hpp"
#include "sim/routes.hpp"

namespace qelsim {
namespace {

// The refresh token as sent ("refresh_token=" followed by the token, not
// necessarily percent-encoded), and percent-decoded as a form field.
std::vector<std::string> presented_tokens(const httplib::Request& req) {
  std::vector<std::string> out;
  const std::string prefix = "refresh_token=";
  size_t start = 0;
  while (start <= req.body.size()) {
    size_t end = req.body.find('&', start);
    if (end == std::string::npos) end = req.body.size();
    std::string field = req.body.substr(start, end - start);
    if (field.starts_with(prefix)) {
      std::string raw = field.substr(prefix.size());
      out.push_back(raw);
      out.push_back(httplib::detail::decode_url(raw, true));
    }
    start = end + 1;
  }
  return out;
}

}  // namespace

void add_console_routes(httplib::Server& server, SimContext& ctx) {
  server.Post(kTokenPath, [&ctx](const httplib::Request& req, httplib::Response& res) {
    auto candidates = presented_tokens(req);
    std::lock_guard lock(ctx.mutex);
    const auto& known = ctx.state.refresh_tokens;
    bool accepted = std::any_of(candidates.begin(), candidates.end(), [&](const std::string& t) {
      return !t.empty() && std::find(known.begin(), known.end(), t) != known.end();
    });
    if (!accepted) {
      // The usual OAuth error shape of a token endpoint.
      reply_json(res, 400,
                 {{"error", "invalid_grant"},
                  {"error_description",
                   candidates.empty() ? "The request has no refresh_token." : "The refresh token is not valid."}});
      return;
    }
    double ttl = ctx.faults.tokenTtlSeconds;
    reply_json(res, 200,
               {{"access_token", ctx.tokens.issue(ctx.now())},
                {"token_type", "bearer"},
                {"expires_in", ttl > 0 ? static_cast<int64_t>(ttl) : int64_t{1799}},
                {"scope", "openid ALL_PERMISSIONS"}});
  });
}

}  // namespace qelsim
