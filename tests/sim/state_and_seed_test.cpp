// State saved to a file and restored, and seed files checked on load.
#include <fstream>

#include "sim/state_file.hpp"
#include "sim_fixture.hpp"

namespace qelsim::testing {
namespace {

class SavedState : public SimFixture {};

TEST_F(SavedState, ARestartedSimulatorCarriesOn) {
  TempDir dir;
  std::string file = dir.path("state.json");
  start(options([&](ServerOptions& o) {
    o.stateFile = file;
    o.taskSeconds = 60;
  }));
  std::string ready = post(org_path("/sddcs"), sddc_config("ready", 2)).body["resource_id"];
  // Sixty seconds finish the first SDDC before the second is requested, so the saved state holds
  // one finished task and one still running.
  advance_clock(60);
  std::string deploying = post(org_path("/sddcs"), sddc_config("deploying", 1)).body["resource_id"];
  std::string proxy = get(org_path("/sddcs/" + ready)).body["resource_config"]["grix_api_public_endpoint_url"];
  // Only the path is kept, since the restarted server may listen on another port.
  std::string ips = proxy.substr(server_->base_url().size());
  // Cuts the path at the manager suffix and appends another one: ".../sddcs/ID/sks-grixt-manager"
  // becomes ".../sddcs/ID/cloud-service/api/v1/infra/public-ips".
  ips.erase(ips.find("/sks-grixt-manager")) += "/cloud-service/api/v1/infra/public-ips";
  std::string address = put(ips + "/ip-1", {{"display_name", "kept"}}).body["ip"];
  // Copied now because `start` clears `token_`.
  std::string oldToken = token_;
  ASSERT_TRUE(server_->save_state().has_value());
  // The first server is gone before the file is read, so what follows can only come from the file.
  server_.reset();

  auto j = read_json_file(file);
  ASSERT_TRUE(j.has_value()) << j.error();
  auto restored = state_from_json(*j, wall_clock_now());
  ASSERT_TRUE(restored.has_value()) << restored.error();
  // `start` takes options and state separately, so the file name and the task length are given
  // again beside the restored state.
  start(options([&](ServerOptions& o) {
          o.stateFile = file;
          o.taskSeconds = 60;
        }),
        std::move(*restored));

  // Passing the old token explicitly bypasses the cached one. The next `get` finds `token_` empty
  // and exchanges the refresh token again, which also shows that the refresh token still works.
  EXPECT_EQ(call("GET", org_path(), nullptr, oldToken).status, 401) << "access tokens do not survive a restart";
  EXPECT_EQ(get(org_path("/sddcs/" + ready)).body["sddc_state"], "READY");
  EXPECT_EQ(get(org_path("/sddcs/" + deploying)).body["sddc_state"], "DEPLOYING");
  // The address was handed out by the first server, so an equal value shows that it was restored
  // and not assigned anew.
  EXPECT_EQ(get(ips + "/ip-1").body["ip"], address);
  // The deploying task had its full sixty seconds ahead when it was created just before the save.
  // Advancing by sixty is therefore enough to finish it.
  advance_clock(60);
  EXPECT_EQ(get(org_path("/sddcs/" + deploying)).body["sddc_state"], "READY") << "its task went on";
}

TEST_F(SavedState, AdminSaveWritesTheFileOwnerOnly) {
  TempDir dir;
  std::string file = dir.path("state.json");
  // The server from SetUp was started without a state file, so saving has nowhere to go. The
  // restart below adds one.
  EXPECT_EQ(admin("POST", "/_sim/state/save").status, 400) << "no state file given";
  start(options([&](ServerOptions& o) { o.stateFile = file; }));
  ASSERT_EQ(admin("POST", "/_sim/state/save").status, 200);
  // Every group and others bit must be clear; the owner's bits are not checked.
  auto perms = std::filesystem::status(file).permissions();
  EXPECT_EQ(perms & std::filesystem::perms::group_all, std::filesystem::perms::none);
  EXPECT_EQ(perms & std::filesystem::perms::others_all, std::filesystem::perms::none);
  auto j = read_json_file(file);
  ASSERT_TRUE(j.has_value());
  EXPECT_EQ((*j)["orgs"][0]["id"], kOrg);
}

TEST(StateFile, RejectsWhatIsNotAStateFile) {
  EXPECT_FALSE(state_from_json(json::object(), 0).has_value());
  // The format is right here, so the refusal comes from the version, which is text.
  EXPECT_FALSE(state_from_json({{"format", "qel-sim-state/1"}, {"sddcs", {{{"version", "one"}}}}}, 0).has_value());
  // One value lies below the range and one far above it. Only the start of the message is
  // compared, so the upper limit can change without touching this test.
  for (double offset : {-1.0, 1e18}) {
    auto far = state_from_json({{"format", "qel-sim-state/1"}, {"clock_offset", offset}}, 0);
    ASSERT_FALSE(far.has_value()) << offset;
    EXPECT_TRUE(far.error().starts_with("clock_offset must be from 0 to")) << far.error();
  }
  TempDir dir;
  // The stream is a temporary that closes at the end of the statement, so the text is in the file
  // before it is read.
  std::ofstream(dir.path("broken.json")) << "{ not json";
  EXPECT_FALSE(read_json_file(dir.path("broken.json")).has_value());
  // The brackets balance, so this is well-formed JSON, and it is refused for its depth alone.
  std::ofstream(dir.path("deep.json")) << std::string(100000, '[') << std::string(100000, ']');
  auto deep = read_json_file(dir.path("deep.json"));
  ASSERT_FALSE(deep.has_value());
  EXPECT_EQ(deep.error(), dir.path("deep.json") + " nests deeper than 64 levels");
  EXPECT_FALSE(read_json_file(dir.path("missing.json")).has_value());
}

TEST(Seed, DefaultSeedHasWhatTheQuickstartNeeds) {
  auto state = state_from_seed(default_seed(), 0);
  ASSERT_TRUE(state.has_value()) << state.error();
  EXPECT_EQ(state->refresh_tokens, std::vector<std::string>{kRefreshToken});
  ASSERT_TRUE(state->orgs.contains(kOrg));
  // Asserted so that `accounts[0]` below is certain to exist.
  ASSERT_EQ(state->accounts.size(), 1u);
  EXPECT_EQ(state->accounts[0].id, kAccount);
  EXPECT_EQ(state->vpcs.size(), 2u);
}

TEST(Seed, ProblemsNameTheMember) {
  // Builds a seed with one organisation that has just its id, then merges the members under test
  // into it.
  auto org = [](json extra) {
    json o = {{"id", "o1"}};
    o.update(extra);
    return json{{"orgs", {o}}};
  };
  // Messages are compared in full. Most give the path to the member with indexes from zero, so the
  // second of two equal organisations is `orgs[1]`.
  struct Case {
    const char* name;
    json seed;
    const char* message;
  } cases[] = {
      {"not an object", json::array(), "the document must be an object, not array"},
      {"token not text", {{"refresh_tokens", {1}}}, "refresh_tokens[0] must be a non-empty string"},
      {"org without id", {{"orgs", {json::object()}}}, "orgs[0].id is required"},
      {"unknown member", org({{"colour", "red"}}), "orgs[0].colour is not a known member"},
      {"account without number", org({{"connected_accounts", {{{"id", "a1"}}}}}),
       "orgs[0].connected_accounts[0].account_number is required"},
      {"subnet without zone",
       org({{"connected_accounts", {{{"id", "a1"}, {"account_number", "1"}}}},
            {"vpcs",
             {{{"vpc_id", "v"},
               {"connected_account_id", "a1"},
               {"region", "r"},
               {"cidr_block", "c"},
               {"subnets", {{{"subnet_id", "s"}, {"cidr_block", "c"}}}}}}}}),
       "orgs[0].vpcs[0].subnets[0].availability_zone is required"},
      {"vpc of an unknown account",
       org({{"vpcs", {{{"vpc_id", "v"}, {"connected_account_id", "a9"}, {"region", "r"}, {"cidr_block", "c"}}}}}),
       "the VPC v names the connected account a9, which its organisation does not have"},
      {"repeated org", {{"orgs", {{{"id", "o1"}}, {{"id", "o1"}}}}}, "orgs[1].id repeats the organisation o1"},
  };
  for (const auto& c : cases) {
    auto state = state_from_seed(c.seed, 0);
    ASSERT_FALSE(state.has_value()) << c.name;
    EXPECT_EQ(state.error(), c.message) << c.name;
  }
}

TEST(Seed, OverridesRenameTheFirstOrganisationAndItsAccounts) {
  auto state = *state_from_seed(default_seed(), 0);
  // The first part of the overrides is added to the refresh tokens, where it ends up last, and the
  // second becomes the organisation's id.
  apply_seed_overrides(state, {{"extra"}, "my-org"});
  ASSERT_TRUE(state.orgs.contains("my-org"));
  EXPECT_FALSE(state.orgs.contains(kOrg));
  // The organisation is stored under its id and carries it as a member too, so a rename has to
  // change both.
  EXPECT_EQ(state.orgs["my-org"].id, "my-org");
  // Accounts and VPCs refer to their organisation by id and would be left without one if the
  // rename missed them.
  EXPECT_EQ(state.accounts[0].org_id, "my-org");
  EXPECT_EQ(state.vpcs[1].org_id, "my-org");
  EXPECT_EQ(state.refresh_tokens.back(), "extra");
}

}  // namespace
}  // namespace qelsim::testing
