// Organisations, connected accounts and compatible subnets of the seed.
#include "sim_fixture.hpp"

namespace qelsim::testing {
namespace {

// Checks the data the server starts with: one organisation, one connected account and the subnets
// of two VPCs. The tests read it through the API and rely on its exact counts, so a change to the
// seed has to be matched here. Only the last test alters it, by deleting the account while an SDDC
// uses it.
class OrgsAndAccounts : public SimFixture {};

TEST_F(OrgsAndAccounts, OrganisationReadsWithTheEntityHeader) {
  Reply r = get(org_path());
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(r.body["id"], kOrg);
  EXPECT_EQ(r.body["display_name"], "QEL Simulator Organization");
  EXPECT_EQ(r.body["name"], "qel-sim-org");
  // Only the presence of these members is checked, not their values.
  for (const char* member : {"created", "updated", "user_id", "user_name", "updated_by_user_id", "version"})
    EXPECT_TRUE(r.body.contains(member)) << member;

  Reply list = get("/qel/api/orgs");
  ASSERT_EQ(list.status, 200);
  ASSERT_EQ(list.body.size(), 1u);
  EXPECT_EQ(list.body[0]["id"], kOrg);
}

TEST_F(OrgsAndAccounts, UnknownOrganisationIsNotFoundEverywhere) {
  // The paths cover the organisation itself, two collections below it and the separate draas
  // prefix, so that an unknown id gives the same error from different handlers.
  for (const std::string& path : {std::string("/qel/api/orgs/nope"), std::string("/qel/api/orgs/nope/sddcs"),
                                  std::string("/qel/api/orgs/nope/account-link/connected-accounts"),
                                  std::string("/qel/draas/api/orgs/nope/tasks/t")}) {
    Reply r = get(path);
    EXPECT_EQ(r.status, 404) << path;
    EXPECT_EQ(r.body["error_code"], "not_found") << path;
  }
}

TEST_F(OrgsAndAccounts, ConnectedAccountsFilterByProvider) {
  Reply aws = get(org_path("/account-link/connected-accounts?provider=AWS"));
  ASSERT_EQ(aws.status, 200);
  ASSERT_EQ(aws.body.size(), 1u);
  EXPECT_EQ(aws.body[0]["id"], kAccount);
  EXPECT_EQ(aws.body[0]["account_number"], "123456789012");
  EXPECT_TRUE(aws.body[0]["region_to_az_to_shadow_mapping"]["us-west-2"].is_object());

  // A provider that has no accounts gives an empty list, not an error.
  Reply other = get(org_path("/account-link/connected-accounts?provider=NULLSKY"));
  ASSERT_EQ(other.status, 200);
  EXPECT_TRUE(other.body.empty());
}

TEST_F(OrgsAndAccounts, CompatibleSubnetsGroupEverySubnetByVpc) {
  // The region comes as the API spells it; the seed holds AWS names.
  Reply r = get(org_path("/account-link/compatible-subnets?region=US_WEST_2&linkedAccountId=") + kAccount +
                "&numOfHosts=0&forceRefresh=false");
  ASSERT_EQ(r.status, 200) << r.text;
  ASSERT_EQ(r.body["vpc_map"].size(), 2u);
  // Counted over both VPCs, since the check is on the total and not on how the subnets are spread.
  size_t subnets = 0, incompatible = 0;
  for (const auto& [vpc, info] : r.body["vpc_map"].items()) {
    // The map is keyed by VPC id, and the entry and its subnets repeat that id; the three have to
    // agree.
    EXPECT_EQ(info["vpc_id"], vpc);
    for (const auto& s : info["subnets"]) {
      ++subnets;
      // The comparison adds 1 for a subnet marked as not compatible and 0 for the others.
      incompatible += s["compatible"] == false;
      EXPECT_EQ(s["vpc_id"], vpc);
      EXPECT_EQ(s["connected_account_id"], kAccount);
    }
  }
  // The subnet that is not compatible is still listed and only marked, so it is part of the four.
  EXPECT_EQ(subnets, 4u);
  EXPECT_EQ(incompatible, 1u);
  EXPECT_EQ(r.body["customer_available_zones"], json({"us-west-2a", "us-west-2b", "us-west-2c"}));
}

TEST_F(OrgsAndAccounts, CompatibleSubnetsFilters) {
  // A region without subnets is a valid question with an empty answer, while a missing region or
  // an unknown account is a bad request.
  EXPECT_EQ(get(org_path("/account-link/compatible-subnets?region=EU_WEST_1")).body["vpc_map"].size(), 0u);
  EXPECT_EQ(get(org_path("/account-link/compatible-subnets")).status, 400);
  EXPECT_EQ(get(org_path("/account-link/compatible-subnets?region=US_WEST_2&linkedAccountId=nope")).status, 400);
}

TEST_F(OrgsAndAccounts, DeletingAConnectedAccountInUseNeedsForce) {
  json config = sddc_config("linked", 1);
  // The outer braces make an array with one object in it, which ties the new SDDC to the seeded
  // account.
  config["account_link_sddc_config"] = {
      {{"connected_account_id", kAccount}, {"customer_subnet_ids", {"subnet-0a1b2c3d4e5f60001"}}}};
  ASSERT_EQ(post(org_path("/sddcs"), config).status, 201);
  std::string path = org_path("/account-link/connected-accounts/") + kAccount;
  // The SDDC created above uses the account, so a plain delete is refused and the account stays
  // for the forced one.
  EXPECT_EQ(del(path).status, 400);
  Reply forced = del(path + "?forceEvenWhenSddcPresent=true");
  EXPECT_EQ(forced.status, 200);
  EXPECT_EQ(forced.body["id"], kAccount);
  EXPECT_TRUE(get(org_path("/account-link/connected-accounts")).body.empty());
  // The account no longer exists, so the answer is now 404 and not the 400 of an account in use.
  EXPECT_EQ(del(path).status, 404);
}

}  // namespace
}  // namespace qelsim::testing
