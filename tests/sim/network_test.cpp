// Public IPs through the SDDC's reverse-proxy URL, used the way the provider
// uses it: "/sks-grixt-manager" removed, the network paths appended.
#include "sim_fixture.hpp"

namespace qelsim::testing {
namespace {

// Takes the proxy URL from a ready SDDC's record, turns it into the path of the public IP
// collection, and runs the addresses through their life there. SetUp() does the conversion, and
// the tests append an address id to base_. An address is created and renamed by the same PUT, and
// the collection can be reached only as long as its SDDC exists.
class PublicIps : public SimFixture {
 protected:
  void SetUp() override {
    // The base class starts the server, so it has to run before an SDDC can be created.
    SimFixture::SetUp();
    sddc_ = create_ready_sddc("net");
    std::string url = get(org_path("/sddcs/" + sddc_)).body["resource_config"]["grix_api_public_endpoint_url"];
    const std::string segment = "/sks-grixt-manager";
    // The segment must be in the URL: if find() came back empty-handed, erase() would throw
    // std::out_of_range.
    url.erase(url.find(segment), segment.size());
    ASSERT_TRUE(url.starts_with(server_->base_url()));
    // The request helpers take a path, so the scheme, host and port are cut off the front. The
    // check above makes sure that this is what gets cut.
    base_ = url.substr(server_->base_url().size()) + "/cloud-service/api/v1/infra/public-ips";
  }

  std::string sddc_;
  std::string base_;  // path of the public IP collection
};

TEST_F(PublicIps, AllocateReadListRenameRelease) {
  Reply created = put(base_ + "/ip-1", {{"id", "ip-1"}, {"display_name", "web"}});
  ASSERT_EQ(created.status, 200) << created.text;
  EXPECT_EQ(created.body["id"], "ip-1");
  EXPECT_EQ(created.body["display_name"], "web");
  std::string address = created.body["ip"];
  EXPECT_FALSE(address.empty());

  // The body leaves out the id, which then comes from the path alone.
  Reply other = put(base_ + "/ip-2", {{"display_name", "web"}});
  EXPECT_NE(other.body["ip"], address) << "same name, another address";

  EXPECT_EQ(get(base_ + "/ip-1").body, created.body);
  Reply list = get(base_);
  ASSERT_EQ(list.status, 200);
  EXPECT_EQ(list.body["results"].size(), 2u);
  EXPECT_EQ(list.body["result_count"], 2);

  // The PUT goes to an id that exists, so it changes the record and keeps its address.
  Reply renamed = put(base_ + "/ip-1", {{"id", "ip-1"}, {"display_name", "api"}});
  EXPECT_EQ(renamed.body["ip"], address) << "a rename keeps the address";
  EXPECT_EQ(renamed.body["display_name"], "api");

  Reply released = del(base_ + "/ip-1?force=true");
  EXPECT_EQ(released.status, 204);
  EXPECT_TRUE(released.text.empty());
  EXPECT_EQ(get(base_ + "/ip-1").status, 404);
  EXPECT_EQ(get(base_ + "/ip-1").body["error_code"], "not_found");
  // A second release is not treated as a success: the address is gone, so the answer is 404.
  EXPECT_EQ(del(base_ + "/ip-1").status, 404);
}

// The id in the body may be left out, but if it is given it has to be the one in the path.
TEST_F(PublicIps, MismatchedIdIsInvalid) { EXPECT_EQ(put(base_ + "/ip-1", {{"id", "ip-9"}}).status, 400); }

TEST_F(PublicIps, OnlyAReadySddcAnswers) {
  std::string unknown =
      "/grix/reverse-proxy/api/orgs/" + std::string(kOrg) + "/sddcs/nope/cloud-service/api/v1/infra/public-ips";
  EXPECT_EQ(get(unknown).status, 404);
  put(base_ + "/ip-1", {{"display_name", "web"}});
  // The deletion has taken effect by the next read, so no clock step is needed in between.
  del(org_path("/sddcs/" + sddc_));
  EXPECT_EQ(get(base_).status, 404) << "the SDDC is gone, and its addresses with it";
}

}  // namespace
}  // namespace qelsim::testing
