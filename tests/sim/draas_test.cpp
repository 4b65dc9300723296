// Site recovery and recovery-manager nodes through the disaster-recovery API.
#include "sim_fixture.hpp"

namespace qelsim::testing {
namespace {

// Gives each test a fresh ready SDDC, with helpers that address its site recovery and carry a
// change through to its finished task.
class SiteRecoveryApi : public SimFixture {
 protected:
  void SetUp() override {
    // The base class has to be set up first, since creating the SDDC already needs the running
    // server.
    SimFixture::SetUp();
    sddc_ = create_ready_sddc("dr");
  }

  std::string recovery_path(const std::string& rest = "") {
    // The rest is appended as is, so it can be a subpath such as "/wabe-nodes" or a query such as
    // "?force=false".
    return draas_path("/sddcs/" + sddc_ + "/site-recovery" + rest);
  }

  // Starts a change, checks the task it returns, and lets it finish.
  json run(const std::string& method, const std::string& path, const json& body = nullptr) {
    Reply r = call(method, path, body);
    EXPECT_EQ(r.status, 200) << r.text;
    // If the reply has no id, the lookup uses an empty one and the check below fails, instead of
    // an exception hiding the reply. The task is read just once, without polling, so it has to be
    // finished by this first read.
    Reply task = get(draas_path("/tasks/" + r.body.value("id", "")));
    EXPECT_EQ(task.body["status"], "FINISHED") << task.text;
    // Returns the reply to the change itself, not the finished task, which is why the activation
    // test can still see "STARTED".
    return r.body;
  }

  json recovery() { return get(recovery_path()).body; }

  std::string sddc_;
};

TEST_F(SiteRecoveryApi, ActivationGivesAReplicationNodeAndARecoveryManager) {
  EXPECT_EQ(get(recovery_path()).status, 404) << "not activated yet";
  json task = run("POST", recovery_path(), {{"wabe_extension_key_suffix", "east"}});
  EXPECT_EQ(task["resource_id"], sddc_);
  EXPECT_EQ(task["status"], "STARTED");

  json r = recovery();
  EXPECT_EQ(r["id"], sddc_) << "the record is addressed by its SDDC";
  EXPECT_EQ(r["site_recovery_state"], "ACTIVATED");
  EXPECT_TRUE(r.contains("updated_by_user_name"));
  EXPECT_EQ(r["jpq_node"]["type"], "JPQ");
  ASSERT_EQ(r["wabe_nodes"].size(), 1u);
  // The suffix given at activation must become part of the node's host name.
  EXPECT_NE(r["wabe_nodes"][0]["hostname"].get<std::string>().find("east"), std::string::npos);
  for (const char* key : {"id", "ip_address", "hostname", "state", "type", "vm_moref_id"}) {
    EXPECT_TRUE(r["jpq_node"].contains(key)) << key;
    EXPECT_TRUE(r["wabe_nodes"][0].contains(key)) << key;
  }
}

TEST_F(SiteRecoveryApi, ActivationWithoutABodyNamesTheNodeWithAHyphen) {
  // No suffix is sent here, yet the activation must succeed and produce a usable host name.
  run("POST", recovery_path());
  std::string host = recovery()["wabe_nodes"][0]["hostname"];
  EXPECT_NE(host.find('-'), std::string::npos) << host;
}

TEST_F(SiteRecoveryApi, BadActivationsAreInvalid) {
  // This suffix has 14 characters counting its hyphen, and the next one contains a space. Both
  // must be refused.
  EXPECT_EQ(post(recovery_path(), {{"wabe_extension_key_suffix", "fourteen-chars"}}).status, 400);
  EXPECT_EQ(post(recovery_path(), {{"wabe_extension_key_suffix", "no spaces"}}).status, 400);
  EXPECT_EQ(post(draas_path("/sddcs/nope/site-recovery"), nullptr).status, 404);
  // This activation succeeds only if the refused attempts above left nothing active, as a second
  // activation is answered with 400.
  run("POST", recovery_path());
  EXPECT_EQ(post(recovery_path(), nullptr).status, 400) << "already active";
}

TEST_F(SiteRecoveryApi, NodesAreAddedAndRemovedByTheirOwnTasks) {
  run("POST", recovery_path(), {{"wabe_extension_key_suffix", "main"}});
  json added = run("POST", recovery_path("/wabe-nodes"), {{"wabe_extension_key_suffix", "extra1"}});
  // For an added node the task's resource is the node, whereas for the activation it is the SDDC.
  std::string node = added["resource_id"];
  json nodes = recovery()["wabe_nodes"];
  ASSERT_EQ(nodes.size(), 2u);
  // New nodes go to the end of the list, so index 0 remains the node made by the activation. The
  // refused deletion below depends on that.
  EXPECT_EQ(nodes[1]["id"], node);
  EXPECT_NE(nodes[1]["hostname"].get<std::string>().find("extra1"), std::string::npos);

  EXPECT_EQ(post(recovery_path("/wabe-nodes"), {{"wabe_extension_key_suffix", "extra1"}}).status, 400) << "taken";
  EXPECT_EQ(post(recovery_path("/wabe-nodes"), json::object()).status, 400) << "a suffix is required";
  EXPECT_EQ(del(recovery_path("/wabe-nodes/nope")).status, 404);
  EXPECT_EQ(del(recovery_path("/wabe-nodes/" + nodes[0]["id"].get<std::string>())).status, 400) << "the first node";

  // The added node can be removed, unlike the first one, and only the activation's node is left.
  run("DELETE", recovery_path("/wabe-nodes/" + node));
  EXPECT_EQ(recovery()["wabe_nodes"].size(), 1u);
}

TEST_F(SiteRecoveryApi, DeactivationRemovesSiteRecovery) {
  run("POST", recovery_path());
  // A force value that isn't a boolean is refused without side effects: the deactivation on the
  // next line still finds site recovery active.
  EXPECT_EQ(del(recovery_path("?force=maybe")).status, 400);
  run("DELETE", recovery_path("?force=false&deactivate_tzm=false"));
  EXPECT_EQ(get(recovery_path()).status, 404);
  // Once deactivated, a second deactivation and adding a node both answer 404, as if site recovery
  // had never been there.
  EXPECT_EQ(del(recovery_path()).status, 404);
  EXPECT_EQ(post(recovery_path("/wabe-nodes"), {{"wabe_extension_key_suffix", "x"}}).status, 404);
}

TEST_F(SiteRecoveryApi, DeletingTheSddcTakesSiteRecoveryWithIt) {
  run("POST", recovery_path());
  Reply deleting = del(org_path("/sddcs/" + sddc_));
  // The run helper can't be used here, because this deletion belongs to the organization API and
  // its task is found under that path. The task must have finished before the check that site
  // recovery is gone means anything.
  ASSERT_EQ(get(org_path("/tasks/" + deleting.body["id"].get<std::string>())).body["status"], "FINISHED");
  EXPECT_EQ(get(recovery_path()).status, 404);
}

}  // namespace
}  // namespace qelsim::testing
