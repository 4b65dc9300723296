// A scripted disaster-recovery service and console on one local server, for
// the handler tests of `qel_site_recovery` and `qel_wabe_node`: each route
// ("METHOD path") answers its replies in order, the last one again and
// again; the token endpoint hands out "token-1", "token-2", ...; every call
// is recorded with the access token it carried.
#pragma once

#include <any>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "qel/clientconnector.hpp"
#include "runtime/lib/rest/support/local_server.hpp"
#include "local_provider_meta.hpp"

namespace qel::testing {

inline constexpr const char* kOrg = "org-1";
inline constexpr const char* kDraas = "/qel/draas/api/orgs/org-1";

struct Reply {
  int status = 200;
  std::string body;
};

struct Call {
  std::string route;  // "GET /qel/draas/api/orgs/org-1/tasks/t-1"
  std::string token;  // the access token it carried
  std::string body;
};

// A disaster-recovery task record with the entity header the client needs.
inline std::string TaskJson(const std::string& id, const std::string& status, const std::string& resourceId = "sddc-1",
                            const std::string& errorMessage = "") {
  std::string json = R"({"updated": "2024-01-02T03:04:05Z", "user_id": "u-1", "created": "2024-01-02T03:04:05Z",
      "updated_by_user_id": "u-1", "version": 1, "updated_by_user_name": "someone", "user_name": "someone",
      "id": ")" + id +
                     "\"";
  if (!status.empty()) json += R"(, "status": ")" + status + "\"";
  if (!resourceId.empty()) json += R"(, "resource_id": ")" + resourceId + "\"";
  if (!errorMessage.empty()) json += R"(, "error_message": ")" + errorMessage + "\"";
  return json + "}";
}

// A site-recovery record; `nodes` is the JSON text of "wabe_nodes" members.
inline std::string SiteRecoveryJson(const std::string& id, const std::string& nodes, const std::string& jpq = "") {
  std::string json = R"({"updated": "2024-01-02T03:04:05Z", "user_id": "u-7", "created": "2024-01-02T03:04:05Z",
      "updated_by_user_id": "u-7", "version": 3, "updated_by_user_name": "someone", "user_name": "dr-admin",
      "id": ")" + id +
                     R"(", "sddc_id": ")" + id + R"(", "site_recovery_state": "ACTIVATED", "wabe_nodes": [)" + nodes +
                     "]";
  if (!jpq.empty()) json += R"(, "jpq_node": )" + jpq;
  return json + "}";
}

inline const Reply kInvalidRequest{400, R"({"error_messages": ["rejected"]})"};
inline const Reply kNotFound{404, R"({"error_messages": ["not there"]})"};
inline const Reply kUnauthenticated{401, R"({"error_messages": ["token expired"]})"};

class FakeDraasService {
 public:
  FakeDraasService() : server_([this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); }) {}

  void On(const std::string& route, std::vector<Reply> replies) {
    std::lock_guard lock(mutex_);
    routes_[route] = Route{std::move(replies), 0};
  }

  // From the next exchange on, the console refuses the refresh token.
  void RefuseTokens() { refuseTokens_ = true; }

  std::vector<Call> Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::vector<std::string> Routes() const {
    std::vector<std::string> routes;
    for (const auto& c : Calls()) routes.push_back(c.route);
    return routes;
  }

  // What a handler's `meta` holds after the provider is configured for kOrg.
  std::any Meta() const { return test::LocalMeta(server_.BaseUrl(), kOrg); }

 private:
  struct Route {
    std::vector<Reply> replies;
    size_t next = 0;
  };

  void Handle(const httplib::Request& req, httplib::Response& res) {
    if (req.path == kTokenPath) {
      if (refuseTokens_) {
        res.status = 400;
        res.set_content("invalid_grant", "text/plain");
        return;
      }
      res.set_content(R"({"access_token":"token-)" + std::to_string(++issued_) + R"("})", "application/json");
      return;
    }
    const std::string route = req.method + " " + req.path;
    std::lock_guard lock(mutex_);
    calls_.push_back(Call{route, req.get_header_value("dalo-auth-token"), req.body});
    auto it = routes_.find(route);
    if (it == routes_.end() || it->second.replies.empty()) {
      res.status = 500;
      res.set_content(R"({"error_messages": ["no reply scripted for )" + route + R"("]})", "application/json");
      return;
    }
    Route& r = it->second;
    const Reply& reply = r.replies[std::min(r.next, r.replies.size() - 1)];
    ++r.next;
    res.status = reply.status;
    res.set_content(reply.body, "application/json");
  }

  std::atomic<int> issued_{0};
  std::atomic<bool> refuseTokens_{false};
  mutable std::mutex mutex_;
  std::map<std::string, Route> routes_;
  std::vector<Call> calls_;
  plix::rest::testing::LocalServer server_;  // last: stopped before the state it uses goes
};

}  // namespace qel::testing
