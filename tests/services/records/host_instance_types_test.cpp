// The host instance type enumeration: its texts travel unchanged in both
// directions, texts it does not list are kept, and its test accepts exactly
// the three listed values.

#include <gtest/gtest.h>

#include "runtime/bindings/errors_to_error.hpp"
#include "runtime/bindings/type_converter.hpp"
#include "services/qel/model/sddc_config.hpp"
#include "services/support/fixtures.hpp"

namespace qel::services {
namespace {

using model::HostInstanceTypes;

TEST(HostInstanceTypes, TestAcceptsExactlyTheListedTexts) {
  for (const char* text : {"I3_METAL", "R5_METAL", "I3EN_METAL"}) {
    EXPECT_TRUE(HostInstanceTypes::Contains(text)) << text;
    EXPECT_TRUE(HostInstanceTypes(text).IsKnown()) << text;
  }
  // Near misses: wrong case, a trailing space, a bare prefix, the empty text and a plausible but
  // unlisted type. They show that matching is exact, with no trimming or case folding.
  for (const char* text : {"i3_metal", "I3_METAL ", "I3", "", "M7I_METAL_24XL"}) {
    EXPECT_FALSE(HostInstanceTypes::Contains(text)) << '"' << text << '"';
  }
}

class HostInstanceTypeText : public ::testing::TestWithParam<const char*> {};

// Only the instance type is set. The other required fields keep their default values, which are
// enough for the conversion to succeed, so the outcome depends on the text alone.
TEST_P(HostInstanceTypeText, RoundTripsThroughTheSddcConfig) {
  plix::bindings::TypeConverter converter(true, "REST");
  model::AwsSddcConfig config;
  config.HostInstanceType = HostInstanceTypes(GetParam());

  auto sent = converter.ConvertToPlix(config, model::AwsSddcConfigBindingType());
  // The assertion must stop the test here, because the lines below dereference the result and an
  // error result holds no value to read.
  ASSERT_TRUE(sent.has_value()) << plix::bindings::PLIXerrorsToError(sent.error()).Text();
  EXPECT_EQ(testing::EncodeToJson(*sent)["host_instance_type"], GetParam());

  // The way back starts from the converted value, not from the JSON text, so the JSON check above
  // and the native check below each cover one direction.
  auto back = converter.ConvertToNative<model::AwsSddcConfig>(*sent, model::AwsSddcConfigBindingType());
  ASSERT_TRUE(back.has_value()) << plix::bindings::PLIXerrorsToError(back.error()).Text();
  ASSERT_TRUE(back->HostInstanceType.has_value());
  EXPECT_EQ(back->HostInstanceType->Text(), GetParam());
}

// A text the enumeration does not list is kept as it came.
INSTANTIATE_TEST_SUITE_P(Texts, HostInstanceTypeText, ::testing::Values("I3EN_METAL", "R5_METAL", "X9_METAL"));

TEST(AwsSddcConfigBody, RequiredFieldsAlwaysGoOutOptionalOnesOnlyWhenSet) {
  plix::bindings::TypeConverter converter(true, "REST");
  // A default record still writes its four required fields, as empty texts and a zero. Comparing
  // the whole object also proves that no optional field slips in, not even as null or an empty
  // list.
  auto empty = converter.ConvertToPlix(model::AwsSddcConfig{}, model::AwsSddcConfigBindingType());
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(testing::EncodeToJson(*empty),
            (nlohmann::json{{"region", ""}, {"name", ""}, {"num_hosts", 0}, {"provider", ""}}));

  model::AwsSddcConfig config{.Region = "US_WEST_2", .Name = "dr", .NumHosts = 3, .Provider = "AWS"};
  config.AccountLinkSddcConfig.push_back({.CustomerSubnetIds = {"subnet-1"}, .ConnectedAccountId = "acct-1"});
  // The flag is deliberately false: a field that is set must go out even when its value is false,
  // so presence decides, not truth.
  config.AccountLinkConfig = model::AccountLinkConfig{.DelayAccountLink = false};
  config.StorageCapacity = 15003;
  auto full = converter.ConvertToPlix(config, model::AwsSddcConfigBindingType());
  ASSERT_TRUE(full.has_value());
  // JSON objects compare by content, so the order of the keys in this text does not matter, while
  // the order inside arrays does.
  EXPECT_EQ(testing::EncodeToJson(*full), nlohmann::json::parse(R"({
      "region": "US_WEST_2", "name": "dr", "num_hosts": 3, "provider": "AWS", "storage_capacity": 15003,
      "account_link_sddc_config": [{"customer_subnet_ids": ["subnet-1"], "connected_account_id": "acct-1"}],
      "account_link_config": {"delay_account_link": false}})"));
}

}  // namespace
}  // namespace qel::services
