// Which fields a reply must carry: a required field that is absent, or a
// value of the wrong kind, fails the conversion with the converter's
// errors, innermost first; optional fields may be left out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/bindings/errors_to_error.hpp"
#include "runtime/bindings/type_converter.hpp"
#include "runtime/data/serializers/cleanjson/json_to_data_value_decoder.hpp"
#include "services/grixt-qel-aws-integration/model/model.hpp"
#include "services/qel/draas/model/site_recovery.hpp"
#include "services/qel/model/model.hpp"
#include "services/support/fixtures.hpp"

namespace qel::services {
namespace {

namespace net = grixt_qel_aws_integration::model;

// Missing("id", kSddc) gives "Field 'id' missing from structure 'com.zandor.qel.model.sddc'". The
// wording must equal the converter's own message, because the cases compare whole texts.
std::string Missing(const std::string& field, const std::string& record) {
  return "Field '" + field + "' missing from structure '" + record + "'";
}
// The outer half of a nested failure: the converter adds this message for each enclosing field,
// after the message that names the real cause.
std::string Invalid(const std::string& field, const std::string& record) {
  return "Invalid field '" + field + "' in structure '" + record + "'";
}

// The joined conversion error, as a client reports it; empty on success.
std::string ConversionError(const nlohmann::json& reply, const plix::bindings::BindingTypePtr& type) {
  // The reply is written to text and decoded again, so a case passes through the JSON decoder just
  // as a fixture does.
  auto value = plix::cleanjson::JsonToDataValueDecoder().Decode(reply.dump());
  // No case expects this text, so a reply that cannot be decoded fails its test visibly, even
  // where success is expected.
  if (!value) return "undecodable reply";
  auto native = plix::bindings::TypeConverter(true, "REST").ConvertToNativeValue(*value, type);
  return native ? "" : plix::bindings::PLIXerrorsToError(native.error()).Text();
}

nlohmann::json Fixture(const std::string& name) { return nlohmann::json::parse(testing::ReadFixture(name)); }

// Takes the reply by value, so the caller's copy stays whole and can be reused. For
// "/resource_config/provider" the parent is "/resource_config" and the erased key is "provider";
// for "/id" the parent is the document itself. Erasing a key that is not there does nothing, so a
// misspelt field would leave the reply complete.
nlohmann::json Without(nlohmann::json value, const nlohmann::json::json_pointer& field) {
  value[field.parent_pointer()].erase(field.back());
  return value;
}

struct Case {
  std::string name;
  plix::bindings::BindingTypePtr type;
  nlohmann::json reply;
  std::string error;  // the whole joined text; empty when the reply converts
};

// Keeps failure output to the case name instead of dumping the whole reply.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class RequiredFields : public ::testing::TestWithParam<Case> {};

TEST_P(RequiredFields, ConvertOrFailWithJoinedErrors) {
  // Equality, not a search, so an extra message, a lost one or a changed order fails as well.
  EXPECT_EQ(ConversionError(GetParam().reply, GetParam().type), GetParam().error);
}

// These stand above Cases() so that they are initialised before anything later in the file that
// builds the cases from them.
const std::string kSddc = "com.zandor.qel.model.sddc";
const std::string kLinkedVpc = "com.zandor.model.linked_vpc_info";
const std::string kUserConfig = "com.zandor.model.sddc_user_configuration";

std::vector<Case> Cases() {
  using Ptr = nlohmann::json::json_pointer;
  // Every message in a joined text is preceded by a space, hence the leading " " in the expected
  // errors. Nested failures read from the inside out: a phase without progress_percent reports the
  // missing field, then index '1' of the list, then the invalid task_progress_phases field of the
  // task. Cases with an empty error mark fields that may be absent, such as service_infos beside
  // the required ami_infos.
  std::vector<Case> cases = {
      {"SddcWithoutId", model::SddcBindingType(), Without(Fixture("sddc.json"), Ptr("/id")),
       " " + Missing("id", kSddc)},
      {"SddcResourceConfigWithoutProvider", model::SddcBindingType(),
       Without(Fixture("sddc.json"), Ptr("/resource_config/provider")),
       " " + Missing("provider", "com.zandor.qel.model.aws_sddc_resource_config") + " " +
           Invalid("resource_config", kSddc)},
      {"SddcVersionAsText", model::SddcBindingType(),
       [] {
         auto sddc = Fixture("sddc.json");
         // The field is present but holds text, so the first message names the two value kinds and
         // the second the field, with no "missing" message.
         sddc["version"] = "seven";
         return sddc;
       }(),
       " Expected a value of type 'IntegerValue', but received a value of type 'StringValue' " +
           Invalid("version", kSddc)},
      {"SddcWithoutOptionalFields", model::SddcBindingType(),
       nlohmann::json{{"updated", "2024-01-01T00:00:00Z"},
                      {"user_id", "u"},
                      {"updated_by_user_id", "u"},
                      {"created", "2024-01-01T00:00:00Z"},
                      {"version", 1},
                      {"user_name", "n"},
                      {"id", "s"}},
       ""},
      {"PopInfoWithoutAmiInfos", model::PopInfoBindingType(),
       nlohmann::json{{"service_infos", nlohmann::json::object()}},
       " " + Missing("ami_infos", "com.zandor.qel.model.pop_info")},
      {"PopInfoWithoutServiceInfos", model::PopInfoBindingType(),
       nlohmann::json{{"ami_infos", nlohmann::json::object()}}, ""},
      {"CoreOrganizationWithoutUpdatedByUserName", model::OrganizationBindingType(),
       Without(Fixture("organization.json"), Ptr("/updated_by_user_name")), ""},
      {"DisasterRecoveryEntityWithoutUpdatedByUserName", draas::model::SiteRecoveryBindingType(),
       Without(Fixture("site_recovery.json"), Ptr("/updated_by_user_name")),
       " " + Missing("updated_by_user_name", "com.zandor.qel.draas.model.site_recovery")},
      {"TaskPhaseWithoutProgress", model::TaskBindingType(),
       Without(Fixture("task.json"), Ptr("/task_progress_phases/1/progress_percent")),
       " " + Missing("progress_percent", "com.zandor.qel.model.task_progress_phase") +
           " The value at index '1' of the list is invalid " +
           Invalid("task_progress_phases", "com.zandor.qel.model.task")},
      {"ConnectedServicesWithoutResults", net::ConnectedServiceListResultBindingType(),
       nlohmann::json{{"result_count", 0}}, " " + Missing("results", "com.zandor.model.connected_service_list_result")},
      {"PublicIpsWithoutResults", net::PublicIpsListResultBindingType(), nlohmann::json{{"result_count", 0}}, ""},
      {"PublicIpWithOnlyDisplayName", net::PublicIpBindingType(), nlohmann::json{{"display_name", "web"}}, ""},
  };
  // One entry of the list serves as the complete record. It is copied here, so it does not depend
  // on the temporary document it was taken from.
  const nlohmann::json vpc = Fixture("linked_vpcs_list_result.json")["results"][0];
  for (const char* field : {"arn_role", "linked_vpc_addresses", "linked_vpc_nat_ips", "linked_account",
                            "route_table_ids", "linked_vpc_subnets", "external_id"}) {
    // Only one field is removed at a time and the rest stay valid, so exactly one message is
    // expected. There is no enclosing record either, so no "Invalid field" message follows.
    cases.push_back({"LinkedVpcWithout" + std::string(field), net::LinkedVpcInfoBindingType(),
                     Without(vpc, Ptr("/" + std::string(field))), " " + Missing(field, kLinkedVpc)});
  }
  const nlohmann::json userConfig = Fixture("sddc_user_config.json");
  // Every field listed here is required, the interface labels included. Making one optional in the
  // binding type would turn its case into an unexpected success and fail the test.
  for (const char* field :
       {"compute_gateway", "all_vpn_interface_label", "all_uplink_interface_label", "dx_interface_label",
        "management_gateway", "linked_vpc_interface_label", "public_interface_label", "management_gateway_label",
        "provider_name", "sddc_infra_subnet", "mgmt_subnet"}) {
    cases.push_back({"UserConfigWithout" + std::string(field), net::SddcUserConfigurationBindingType(),
                     Without(userConfig, Ptr("/" + std::string(field))), " " + Missing(field, kUserConfig)});
  }
  return cases;
}

// Test name suffixes must be unique, so case names have to differ even after their underscores are
// dropped: "LinkedVpcWithoutarn_role" becomes "LinkedVpcWithoutarnrole".
INSTANTIATE_TEST_SUITE_P(Replies, RequiredFields, ::testing::ValuesIn(Cases()), [](const auto& instance) {
  std::string name;
  for (char c : instance.param.name) {
    if (c != '_') name.push_back(c);
  }
  return name;
});

}  // namespace
}  // namespace qel::services
