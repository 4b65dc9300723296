#pragma once
// Runs the simulator in-process on a free port and talks to it with a plain
// HTTP client, the way the provider does: an access token from the token
// endpoint, then JSON requests carrying it in "dalo-auth-token".
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "sim/seed.hpp"
#include "sim/sim_server.hpp"

namespace qelsim::testing {

using nlohmann::json;

inline constexpr const char* kOrg = "6f1e2d3c-4b5a-4978-8a6b-5c4d3e2f1a09";
inline constexpr const char* kRefreshToken = "qel-sim-refresh-token";
inline constexpr const char* kAccount = "8a7b6c5d-4e3f-4a1b-9c2d-3e4f5a6b7c8d";

struct Reply {
  int status = 0;
  json body;  // null when the body is empty or not JSON
  std::string text;
  httplib::Headers headers;
};

// A temporary directory removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

 private:
  std::filesystem::path dir_;
};

class SimFixture : public ::testing::Test {
 public:
  // The creation request the provider sends: optional texts present but empty.
  static json sddc_config(const std::string& name, int hosts);

 protected:
  // Starts with the default seed unless the test gives options or a state.
  void SetUp() override { start(); }
  void TearDown() override { server_.reset(); }

  void start(ServerOptions options = {}, SimState state = default_state());
  // Server options with the changes `edit` makes to the defaults.
  template <class Edit>
  static ServerOptions options(Edit edit) {
    ServerOptions o;
    edit(o);
    return o;
  }
  static SimState default_state();

  // Fetches a fresh access token for the default refresh token.
  std::string access_token();

  Reply call(const std::string& method, const std::string& path, const json& body = nullptr,
             const std::string& token = "<fixture>");
  // A request whose body is any text, with extra headers.
  Reply call_text(const std::string& method, const std::string& path, const std::string& text,
                  const std::string& contentType = "application/json", const std::string& token = "<fixture>",
                  const httplib::Headers& extraHeaders = {});
  Reply get(const std::string& path) { return call("GET", path); }
  Reply post(const std::string& path, const json& body = nullptr) { return call("POST", path, body); }
  Reply put(const std::string& path, const json& body) { return call("PUT", path, body); }
  Reply patch(const std::string& path, const json& body) { return call("PATCH", path, body); }
  Reply del(const std::string& path) { return call("DELETE", path); }

  // Admin endpoint calls (no token).
  Reply admin(const std::string& method, const std::string& path, const json& body = nullptr);
  void advance_clock(double seconds);

  std::string org_path(const std::string& rest = "") const { return std::string("/qel/api/orgs/") + kOrg + rest; }
  std::string draas_path(const std::string& rest) const { return std::string("/qel/draas/api/orgs/") + kOrg + rest; }

  // Creates an SDDC and lets its provisioning finish (tasks take no time
  // unless the test started the server otherwise); returns its id.
  std::string create_ready_sddc(const std::string& name = "sddc-1", int hosts = 2);

  std::unique_ptr<SimServer> server_;
  std::string token_;
};

}  // namespace qelsim::testing
