// The look-ups' handling of replies that the simulator never sends: an
// organisation record whose id differs from the configured one, records
// without the optional names, subnets without an id.
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>

#include "qel/clientconnector.hpp"
#include "qel/data_source_qel_customer_subnets.hpp"
#include "qel/data_source_qel_org.hpp"
#include "runtime/lib/rest/support/local_server.hpp"
#include "tfplugin/test_support.hpp"
#include "local_provider_meta.hpp"

namespace qel {
namespace {

using plix::rest::testing::LocalServer;

// An organisation record with its entity header and id, and no names.
constexpr const char* kOrgRecordWithoutNames =
    R"({"updated": "2024-01-02T03:04:05Z", "user_id": "u-1", "updated_by_user_id": "u-1",
        "created": "2024-01-02T03:04:05Z", "version": 1, "user_name": "someone@example.com",
        "id": "org-from-record"})";

// The console and the service on one local server: the token endpoint hands
// out a token, every other path answers `reply`.
class Service {
 public:
  explicit Service(std::string reply)
      : server_([reply = std::move(reply)](const httplib::Request& req, httplib::Response& res) {
          if (req.path == kTokenPath) {
            res.set_content(R"({"access_token":"access-1"})", "application/json");
          } else {
            res.set_content(reply, "application/json");
          }
        }) {}

  // What a handler's `meta` holds after the provider is configured for
  // organisation "org-configured".
  std::any Meta() const { return test::LocalMeta(server_.BaseUrl(), "org-configured"); }

 private:
  LocalServer server_;
};

TEST(OrgReadTest, IdIsTheConfiguredOrganisationAndAbsentNamesReadEmpty) {
  Service service(kOrgRecordWithoutNames);
  const auto resource = dataSourceQelOrg();
  auto d = tfplugin::test::NewResourceData(resource, {}, {});
  tfplugin::Context ctx;

  const auto status = resource.read(ctx, *d, service.Meta());

  ASSERT_TRUE(status) << status.Message();
  EXPECT_EQ(d->Id(), "org-configured");
  const auto state = tfplugin::test::StateOf(*d);
  EXPECT_EQ(state.Get("display_name"), tfplugin::Value(""));
  EXPECT_EQ(state.Get("name"), tfplugin::Value(""));
}

TEST(CustomerSubnetsReadTest, SubnetsWithoutAnIdAreLeftOut) {
  Service service(R"({"customer_available_zones": ["az-1"], "vpc_map": {"vpc-1": {"subnets": [
      {"subnet_id": "subnet-1"}, {"name": "no id"}, {"subnet_id": "subnet-2", "compatible": false}]}}})");
  const auto resource = dataSourceQelCustomerSubnets();
  auto d = tfplugin::test::NewResourceData(resource, {}, {{"region", "US_WEST_2"}});
  tfplugin::Context ctx;

  const auto status = resource.read(ctx, *d, service.Meta());

  ASSERT_TRUE(status) << status.Message();
  const auto state = tfplugin::test::StateOf(*d);
  EXPECT_EQ(state.Get("ids"), tfplugin::Value(std::vector<std::string>{"subnet-1", "subnet-2"}));
  EXPECT_EQ(state.Get("customer_available_zones"), tfplugin::Value(std::vector<std::string>{"az-1"}));
  EXPECT_EQ(d->Id(), "org-configured-");
}

}  // namespace
}  // namespace qel
