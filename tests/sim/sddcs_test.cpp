// SDDCs and their hosts: creation, reading, renaming, host changes, deletion.
#include "sim_fixture.hpp"

namespace qelsim::testing {
namespace {

// SimFixture's SetUp starts a fresh server for each test, so no SDDC carries over from one test to
// the next. That is why tests here can expect the whole list to be empty or to have an exact size.
class Sddcs : public SimFixture {
 protected:
  // Hands back the body without its status, so a failed lookup shows up as a mismatch on a member
  // in the calling test.
  json sddc(const std::string& id) { return get(org_path("/sddcs/" + id)).body; }

  // Runs a host change and returns the SDDC's host count afterwards.
  size_t change_hosts(const std::string& id, const std::string& action, int count) {
    // The request only starts a task. The new host count can be read straight afterwards because
    // the default server's tasks take no time; with `taskSeconds` at 60 the FINISHED check below
    // would fail.
    Reply r = post(org_path("/sddcs/" + id + "/hyxs?action=" + action), {{"num_hosts", count}});
    EXPECT_EQ(r.status, 201) << r.text;
    EXPECT_EQ(get(org_path("/tasks/" + r.body.value("id", ""))).body["status"], "FINISHED");
    return sddc(id)["resource_config"]["hyx_hosts"].size();
  }
};

TEST_F(Sddcs, CreationStartsATaskAndTheSddcIsReadyWhenItFinishes) {
  // The answer to the creation still says STARTED even though tasks take no time here. The
  // finished state is seen by the next request, which reads the task.
  Reply created = post(org_path("/sddcs"), sddc_config("alpha", 3));
  ASSERT_EQ(created.status, 201) << created.text;
  EXPECT_EQ(created.body["status"], "STARTED");
  EXPECT_EQ(created.body["task_type"], "SDDC-PROVISION");
  std::string id = created.body["resource_id"];
  // Stops the test here, since the later paths are built from this id.
  ASSERT_FALSE(id.empty());

  Reply task = get(org_path("/tasks/" + created.body["id"].get<std::string>()));
  EXPECT_EQ(task.body["status"], "FINISHED");
  EXPECT_EQ(task.body["progress_percent"], 100);

  json s = sddc(id);
  EXPECT_EQ(s["id"], id);
  EXPECT_EQ(s["name"], "alpha");
  EXPECT_EQ(s["sddc_state"], "READY");
  EXPECT_EQ(s["org_id"], kOrg);
  EXPECT_FALSE(s.contains("sddc_type")) << "not asked for, so not invented";
  const json& rc = s["resource_config"];
  EXPECT_EQ(rc["provider"], "AWS");
  EXPECT_EQ(rc["cloud_username"], "cloudadmin@qel.local");
  EXPECT_GE(rc["cloud_password"].get<std::string>().size(), 12u);
  EXPECT_TRUE(rc["hqz_url"].get<std::string>().starts_with("https://"));
  // The address is built on the server's own base URL, so a client that follows it comes back to
  // the simulator on whatever port it got.
  EXPECT_EQ(rc["grix_api_public_endpoint_url"],
            server_->base_url() + "/grix/reverse-proxy/api/orgs/" + kOrg + "/sddcs/" + id + "/sks-grixt-manager");
  // The same three hosts are reported twice, in the flat list and inside the first cluster, and
  // both places have to agree.
  EXPECT_EQ(rc["hyx_hosts"].size(), 3u);
  EXPECT_EQ(rc["clusters"][0]["hyx_host_list"].size(), 3u);
  // The JSON parser reads a number without fraction or exponent as an integer. This therefore
  // checks that the capacity is sent with a decimal point even when its value is whole.
  EXPECT_TRUE(rc["clusters"][0]["cluster_capacity"]["cpu_capacity_ghz"].is_number_float());
  for (const auto& h : rc["hyx_hosts"]) {
    EXPECT_EQ(h["hyx_state"], "READY");
    EXPECT_EQ(h["provider"], "AWS");
  }
}

TEST_F(Sddcs, CreationEchoesTheRequestedSddcType) {
  json config = sddc_config("one", 1);
  // `sddc_config` leaves this member out, so it is added here. The creation test above covers the
  // other case, where the record must not have it.
  config["sddc_type"] = "1NODE";
  std::string id = post(org_path("/sddcs"), config).body["resource_id"];
  EXPECT_EQ(sddc(id)["sddc_type"], "1NODE");
}

TEST_F(Sddcs, ValidateOnlyCreatesNothing) {
  Reply r = post(org_path("/sddcs?validateOnly=true"), sddc_config("check", 1));
  ASSERT_EQ(r.status, 201);
  // A validation answers 201 like a creation, but its task is already FINISHED in the reply
  // instead of STARTED.
  EXPECT_EQ(r.body["status"], "FINISHED");
  EXPECT_TRUE(get(org_path("/sddcs")).body.empty());
}

TEST_F(Sddcs, BadCreationRequestsAreInvalid) {
  // Starts from a valid one-host request and alters one member, so a refusal can only come from
  // that member. A null `value` removes the key, which means a case cannot send an explicit null
  // this way.
  auto with = [](const char* key, json value) {
    json c = sddc_config("bad", 1);
    if (value.is_null())
      c.erase(key);
    else
      c[key] = value;
    return c;
  };
  // Host counts are tried on both sides of the range, 0 and 17, and once as the text "2". The
  // foreign subnet case names a known account, so the subnet is its only fault.
  struct Case {
    const char* name;
    json body;
  } cases[] = {
      {"no name", with("name", nullptr)},
      {"empty name", with("name", "")},
      {"no region", with("region", nullptr)},
      {"no hosts", with("num_hosts", 0)},
      {"too many hosts", with("num_hosts", 17)},
      {"hosts as text", with("num_hosts", "2")},
      {"unknown provider", with("provider", "ELSEWHERE")},
      {"unknown instance type", with("host_instance_type", "M5_METAL")},
      {"unknown deployment", with("deployment_type", "TriAZ")},
      {"unknown account", with("account_link_sddc_config", json::array({{{"connected_account_id", "nope"}}}))},
      {"foreign subnet", with("account_link_sddc_config", json::array({{{"connected_account_id", kAccount},
                                                                        {"customer_subnet_ids", {"subnet-x"}}}}))},
      {"not an object", json::array()},
  };
  for (const auto& c : cases) {
    Reply r = post(org_path("/sddcs"), c.body);
    EXPECT_EQ(r.status, 400) << c.name;
    EXPECT_EQ(r.body["error_code"], "invalid_request") << c.name;
  }
  // Checked once after the loop: none of the twelve refused requests may have left a record
  // behind.
  EXPECT_TRUE(get(org_path("/sddcs")).body.empty());
}

TEST_F(Sddcs, RenameReturnsTheUpdatedRecord) {
  std::string id = create_ready_sddc("before");
  // Read before the rename and compared with "greater than", so the test does not depend on the
  // step by which versions grow.
  int64_t version = sddc(id)["version"];
  Reply r = patch(org_path("/sddcs/" + id), {{"name", "after"}});
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(r.body["name"], "after");
  EXPECT_GT(r.body["version"].get<int64_t>(), version);
  // A patch without members is refused, not answered as a change of nothing.
  EXPECT_EQ(patch(org_path("/sddcs/" + id), json::object()).status, 400);
}

TEST_F(Sddcs, HostsAreAddedAndRemovedWhenTheirTaskFinishes) {
  // Counts run 3 + 2 = 5 after the add and 5 - 2 = 3 after the remove.
  std::string id = create_ready_sddc("hosts", 3);
  EXPECT_EQ(change_hosts(id, "add", 2), 5u);
  EXPECT_EQ(change_hosts(id, "remove", 2), 3u);
}

TEST_F(Sddcs, HostChangesOutsideTheLimitsAreInvalid) {
  // With two hosts, removing 2 would leave none and adding 15 would make 17. The last two requests
  // fail on the action instead: one is unknown, the other is absent together with the host count.
  std::string id = create_ready_sddc("limits", 2);
  EXPECT_EQ(post(org_path("/sddcs/" + id + "/hyxs?action=remove"), {{"num_hosts", 2}}).status, 400);
  EXPECT_EQ(post(org_path("/sddcs/" + id + "/hyxs?action=add"), {{"num_hosts", 15}}).status, 400);
  EXPECT_EQ(post(org_path("/sddcs/" + id + "/hyxs?action=swap"), {{"num_hosts", 1}}).status, 400);
  EXPECT_EQ(post(org_path("/sddcs/" + id + "/hyxs"), json::object()).status, 400);
}

TEST_F(Sddcs, DeletionLeavesADeletedRecordAndASecondDeleteIsInvalid) {
  std::string id = create_ready_sddc("doomed");
  Reply deleting = del(org_path("/sddcs/" + id));
  ASSERT_EQ(deleting.status, 200) << deleting.text;
  EXPECT_EQ(deleting.body["task_type"], "SDDC-DELETE");
  EXPECT_EQ(get(org_path("/tasks/" + deleting.body["id"].get<std::string>())).body["status"], "FINISHED");

  // The record stays readable by its id after deletion, while the plain list hides it and
  // `includeDeleted=true` brings it back.
  EXPECT_EQ(sddc(id)["sddc_state"], "DELETED");
  EXPECT_TRUE(get(org_path("/sddcs")).body.empty());
  EXPECT_EQ(get(org_path("/sddcs?includeDeleted=true")).body.size(), 1u);

  Reply again = del(org_path("/sddcs/" + id));
  EXPECT_EQ(again.status, 400);
  EXPECT_EQ(again.body["error_code"], "invalid_request");
}

TEST_F(Sddcs, UnknownSddcIsNotFoundExceptForDeleteWhichIsInvalid) {
  EXPECT_EQ(get(org_path("/sddcs/nope")).status, 404);
  EXPECT_EQ(patch(org_path("/sddcs/nope"), {{"name", "x"}}).status, 404);
  EXPECT_EQ(post(org_path("/sddcs/nope/hyxs?action=add"), {{"num_hosts", 1}}).status, 404);
  // Delete answers 400 for an unknown id where the other calls answer 404, the same status a
  // second delete gets.
  EXPECT_EQ(del(org_path("/sddcs/nope")).status, 400);
}

TEST_F(Sddcs, DeletingDuringProvisioningCancelsIt) {
  // Replaces the server from SetUp with one whose tasks last sixty seconds. With instant tasks the
  // provisioning would be over before the delete and nothing would be left to cancel.
  start(options([&](ServerOptions& o) { o.taskSeconds = 60; }));
  Reply created = post(org_path("/sddcs"), sddc_config("slow", 1));
  std::string id = created.body["resource_id"];
  ASSERT_EQ(del(org_path("/sddcs/" + id)).status, 200);
  EXPECT_EQ(get(org_path("/tasks/" + created.body["id"].get<std::string>())).body["status"], "CANCELED");
  // DELETING and not DELETED, because the delete task takes sixty seconds too and the clock is not
  // advanced.
  EXPECT_EQ(sddc(id)["sddc_state"], "DELETING");
}

}  // namespace
}  // namespace qelsim::testing
