// Realistic replies convert into the native records and back into exactly
// the JSON they came from: a field missing from a record's table, a wrong
// wire name or a wrong type loses or changes a member on the way.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/bindings/errors_to_error.hpp"
#include "runtime/bindings/type_converter.hpp"
#include "services/client/naming.hpp"
#include "services/grixt-qel-aws-integration/model/model.hpp"
#include "services/qel/draas/model/site_recovery.hpp"
#include "services/qel/draas/model/task.hpp"
#include "services/qel/model/model.hpp"
#include "services/support/fixtures.hpp"

namespace qel::services {
namespace {

namespace net = grixt_qel_aws_integration::model;

using RoundTrip = std::function<nlohmann::json(const plix::data::DataValuePtr&)>;

// Reply data value -> native R -> request data value -> JSON.
template <class R>
RoundTrip Through(plix::bindings::BindingTypePtr type) {
  // The returned function holds its own copy of the type, so it stays usable after Through
  // returns. That matters because the suite stores these functions when it is instantiated and
  // calls them later.
  return [type](const plix::data::DataValuePtr& reply) {
    plix::bindings::TypeConverter converter(true, "REST");
    auto native = converter.ConvertToNative<R>(reply, type);
    if (!native) {
      // The lambda returns a value, so the ASSERT macros, which need a void function, can't be
      // used here. ADD_FAILURE records the conversion error and the null JSON that follows ends
      // the trip early, before the missing native value is dereferenced.
      ADD_FAILURE() << "to native:" << plix::bindings::PLIXerrorsToError(native.error()).Text();
      return nlohmann::json();
    }
    auto back = converter.ConvertToPlix(*native, type);
    if (!back) {
      ADD_FAILURE() << "to data value:" << plix::bindings::PLIXerrorsToError(back.error()).Text();
      return nlohmann::json();
    }
    return testing::EncodeToJson(*back);
  };
}

// Pairs a fixture with its conversion. The record type is erased behind RoundTrip, which lets
// records of unrelated C++ types share one parameterized test.
struct RoundTripCase {
  std::string fixture;
  RoundTrip roundTrip;
};

// GoogleTest finds this overload through the argument's namespace and uses it to print the
// parameter in failure messages by its fixture name.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.fixture; }

class RecordRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RecordRoundTrip, ReplyComesBackUnchanged) {
  const RoundTripCase& c = GetParam();
  // The expected JSON is parsed straight from the file and bypasses the decoder, so a member lost
  // in decoding shows up as a difference too. A fixture that can't be read yields an empty text,
  // on which parse throws and the test fails here.
  const nlohmann::json expected = nlohmann::json::parse(testing::ReadFixture(c.fixture));
  plix::data::DataValuePtr reply = testing::DecodeFixture(c.fixture);
  ASSERT_NE(reply, nullptr) << c.fixture;
  // The comparison is between JSON values, not texts: whitespace and the order of object members
  // don't count, but the order of array elements does.
  EXPECT_EQ(c.roundTrip(reply), expected) << c.fixture;
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, RecordRoundTrip,
    ::testing::Values(RoundTripCase{"sddc.json", Through<model::Sddc>(model::SddcBindingType())},
                      RoundTripCase{"task.json", Through<model::Task>(model::TaskBindingType())},
                      RoundTripCase{"organization.json",
                                    Through<model::Organization>(model::OrganizationBindingType())},
                      RoundTripCase{"connected_accounts.json",
                                    Through<std::vector<model::AwsCustomerConnectedAccount>>(
                                        type::List(type::Ref<model::AwsCustomerConnectedAccount>).Build())},
                      RoundTripCase{"compatible_subnets.json",
                                    Through<model::AwsCompatibleSubnets>(model::AwsCompatibleSubnetsBindingType())},
                      RoundTripCase{"aws_subnet.json", Through<model::AwsSubnet>(model::AwsSubnetBindingType())},
                      RoundTripCase{"site_recovery.json",
                                    Through<draas::model::SiteRecovery>(draas::model::SiteRecoveryBindingType())},
                      RoundTripCase{"draas_task.json", Through<draas::model::Task>(draas::model::TaskBindingType())},
                      RoundTripCase{"public_ips_list_result.json",
                                    Through<net::PublicIpsListResult>(net::PublicIpsListResultBindingType())},
                      RoundTripCase{"linked_vpcs_list_result.json",
                                    Through<net::LinkedVpcsListResult>(net::LinkedVpcsListResultBindingType())},
                      RoundTripCase{"sddc_user_config.json",
                                    Through<net::SddcUserConfiguration>(net::SddcUserConfigurationBindingType())}),
    [](const auto& instance) {
      // Parameter names must be unique and made of letters, digits and underscores, so the
      // extension is cut off at the first dot: "aws_subnet.json" becomes "aws_subnet" before
      // UpperCamel. Two fixtures that differ only after that dot would clash.
      return client::UpperCamel(instance.param.fixture.substr(0, instance.param.fixture.find('.')));
    });

}  // namespace
}  // namespace qel::services
