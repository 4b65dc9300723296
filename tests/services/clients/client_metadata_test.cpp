// The REST metadata each operation hands to the connector, every field of
// it, the ones the connector carries without reading included, and the
// operation's input structure type.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "services/grixt-qel-aws-integration/api/grix_qel_aws_integration_client.hpp"
#include "services/qel/draas/site_recovery_client.hpp"
#include "services/qel/draas/site_recovery_wabe_nodes_client.hpp"
#include "services/qel/orgs/account_link/compatible_subnets_client.hpp"
#include "services/qel/orgs/account_link/connected_accounts_client.hpp"
#include "services/qel/orgs/sddcs_client.hpp"
#include "services/qel/orgs/tasks_client.hpp"
#include "services/qel/orgs_client.hpp"

namespace qel::services {
namespace {

using plix::protocol::NameMap;
using plix::protocol::OperationRestMetadata;
using Codes = std::map<std::string, std::int64_t>;

// Expected error headers of the operations under /qel: the key joins an error name and one of its
// fields with a dot, and the value is the HTTP header. The /cloud-service rows expect an empty map
// instead, as their codes hold no Unauthenticated entry.
const NameMap kQelErrorHeaders = {{"Unauthenticated.challenge", "WWW-Authenticate"}};
// Shared by the AttachVif, UpdateConnectedService and GetRealizedStateStatus rows. It has no 401,
// in line with the error tests, where a 401 from this client ends as the missing-binding-type
// text.
const Codes kNetworkCodes = {{"InvalidRequest", 400},
                             {"Unauthorized", 403},
                             {"ServiceUnavailable", 503},
                             {"InternalServerError", 500},
                             {"NotFound", 404}};

// One operation and the metadata expected of it. Rows fill this aggregate by position, so the
// field order here is the column order in Cases(). Neighbours of one type, such as pathParams and
// queryParams, can be swapped without a compile error.
struct MetadataCase {
  std::string name;
  // Held as a function and run inside the test body, so the metadata is built there and not while
  // the rows are listed.
  std::function<OperationRestMetadata()> metadata;
  std::string httpMethod;
  std::string urlTemplate;
  std::int64_t successCode;
  // Canonical field name to native argument name, for instance sddc_config to SddcConfig. Its keys
  // also serve as the expected names of Fields().
  NameMap fieldNameMap;
  // A path parameter whose URL placeholder differs from its canonical name is listed under both:
  // wabe_node and wabeNode. Query parameters appear under the canonical name alone, so
  // validate_only has no validateOnly beside it.
  std::set<std::string> paramsTypeMap;  // its keys
  // Canonical name to the placeholder between braces in urlTemplate.
  NameMap pathParams;
  // Canonical name to the name used in the query string, for instance filter to $filter.
  NameMap queryParams;
  // Canonical name of the parameter that is the whole request body; empty when the operation has
  // none.
  std::string body;
  Codes errorCodes;
  NameMap errorHeaders;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MetadataCase; failures then show the row's name rather than raw bytes.
void PrintTo(const MetadataCase& c, std::ostream* os) { *os << c.name; }

// A selection of operations, picked here to cover different shapes: with and without a body,
// success codes 200, 201 and 204, renamed path and query parameters, and both sets of error codes.
std::vector<MetadataCase> Cases() {
  return {
      {"OrgsList",
       &orgsListRestMetadata,
       "GET",
       "/qel/api/orgs",
       200,
       {},
       {},
       {},
       {},
       "",
       {{"Unauthenticated", 401}, {"Unauthorized", 403}},
       kQelErrorHeaders},
      {"SddcsCreate",
       &orgs::sddcsCreateRestMetadata,
       "POST",
       "/qel/api/orgs/{org}/sddcs",
       201,
       {{"org", "Org"}, {"sddc_config", "SddcConfig"}, {"validate_only", "ValidateOnly"}},
       {"org", "sddc_config", "validate_only"},
       {{"org", "org"}},
       {{"validate_only", "validateOnly"}},
       "sddc_config",
       {{"Unauthenticated", 401}, {"Unauthorized", 403}},
       kQelErrorHeaders},
      {"TasksList",
       &orgs::tasksListRestMetadata,
       "GET",
       "/qel/api/orgs/{org}/tasks",
       200,
       {{"org", "Org"}, {"filter", "Filter"}},
       {"org", "filter"},
       {{"org", "org"}},
       {{"filter", "$filter"}},
       "",
       {{"Unauthenticated", 401}, {"Unauthorized", 403}},
       kQelErrorHeaders},
      {"CompatibleSubnetsPost",
       &orgs::account_link::compatibleSubnetsPostRestMetadata,
       "POST",
       "/qel/api/orgs/{org}/account-link/compatible-subnets",
       200,
       {{"org", "Org"}},
       {"org"},
       {{"org", "org"}},
       {},
       "",
       {{"Unauthenticated", 401}, {"Unauthorized", 403}},
       kQelErrorHeaders},
      {"ConnectedAccountsDelete",
       &orgs::account_link::connectedAccountsDeleteRestMetadata,
       "DELETE",
       "/qel/api/orgs/{org}/account-link/connected-accounts/{linkedAccountPathId}",
       200,
       {{"org", "Org"},
        {"linked_account_path_id", "LinkedAccountPathId"},
        {"force_even_when_sddc_present", "ForceEvenWhenSddcPresent"}},
       {"org", "linked_account_path_id", "linkedAccountPathId", "force_even_when_sddc_present"},
       {{"org", "org"}, {"linked_account_path_id", "linkedAccountPathId"}},
       {{"force_even_when_sddc_present", "forceEvenWhenSddcPresent"}},
       "",
       {{"Unauthenticated", 401}, {"InvalidRequest", 400}, {"Unauthorized", 403}},
       kQelErrorHeaders},
      {"SiteRecoveryPost",
       &draas::siteRecoveryPostRestMetadata,
       "POST",
       "/qel/draas/api/orgs/{org}/sddcs/{sddc}/site-recovery",
       200,
       {{"org", "Org"}, {"sddc", "Sddc"}, {"activate_site_recovery_config", "ActivateSiteRecoveryConfig"}},
       {"org", "sddc", "activate_site_recovery_config"},
       {{"org", "org"}, {"sddc", "sddc"}},
       {},
       "activate_site_recovery_config",
       {{"Unauthenticated", 401}, {"InvalidRequest", 400}, {"Unauthorized", 403}, {"NotFound", 404}},
       kQelErrorHeaders},
      {"WabeNodesDelete",
       &draas::siteRecoveryWabeNodesDeleteRestMetadata,
       "DELETE",
       "/qel/draas/api/orgs/{org}/sddcs/{sddc}/site-recovery/wabe-nodes/{wabeNode}",
       200,
       {{"org", "Org"}, {"sddc", "Sddc"}, {"wabe_node", "WabeNode"}},
       {"org", "sddc", "wabe_node", "wabeNode"},
       {{"org", "org"}, {"sddc", "sddc"}, {"wabe_node", "wabeNode"}},
       {},
       "",
       {{"Unauthenticated", 401}, {"InvalidRequest", 400}, {"Unauthorized", 403}, {"NotFound", 404}},
       kQelErrorHeaders},
      {"AttachVif",
       &grixt_qel_aws_integration::api::grixQelAwsIntegrationAttachVifRestMetadata,
       "POST",
       "/cloud-service/api/v1/infra/direct-connect/vifs/{vifId}",
       204,
       {{"vif_id", "VifId"}, {"action", "Action"}},
       {"vif_id", "vifId", "action"},
       {{"vif_id", "vifId"}},
       {{"action", "action"}},
       "",
       kNetworkCodes,
       {}},
      {"UpdateConnectedService",
       &grixt_qel_aws_integration::api::grixQelAwsIntegrationUpdateConnectedServiceRestMetadata,
       "PUT",
       "/cloud-service/api/v1/infra/linked-vpcs/{linkedVpcId}/connected-services/{serviceName}",
       200,
       {{"linked_vpc_id", "LinkedVpcId"},
        {"service_name", "ServiceName"},
        {"connected_service_status", "ConnectedServiceStatus"}},
       {"linked_vpc_id", "linkedVpcId", "service_name", "serviceName", "connected_service_status"},
       {{"linked_vpc_id", "linkedVpcId"}, {"service_name", "serviceName"}},
       {},
       "connected_service_status",
       kNetworkCodes,
       {}},
      {"GetRealizedStateStatus",
       &grixt_qel_aws_integration::api::grixQelAwsIntegrationGetRealizedStateStatusRestMetadata,
       "GET",
       "/cloud-service/api/v1/infra/realized-state/status",
       200,
       {{"intent_path", "IntentPath"}},
       {"intent_path"},
       {},
       {{"intent_path", "intent_path"}},
       "",
       kNetworkCodes,
       {}},
  };
}

// Carries the row type and no state of its own.
class OperationMetadata : public ::testing::TestWithParam<MetadataCase> {};

// Compares one built metadata value with its row. The checks do not stop at the first mismatch, so
// one run shows all the fields that differ.
TEST_P(OperationMetadata, FillsEveryField) {
  const MetadataCase& c = GetParam();
  const OperationRestMetadata m = c.metadata();
  EXPECT_EQ(m.HttpMethod(), c.httpMethod);
  EXPECT_EQ(m.UrlTemplate(), c.urlTemplate);
  EXPECT_EQ(m.SuccessCode(), c.successCode);
  EXPECT_EQ(m.FieldNameMap(), c.fieldNameMap);
  // The row holds no binding types, so a field's type is just checked to be present, while the
  // names are gathered for an exact comparison.
  std::set<std::string> fields;
  for (const auto& [name, type] : m.Fields()) {
    EXPECT_NE(type, nullptr) << name;
    fields.insert(name);
  }
  // Derived from fieldNameMap, which ties the two together: a field with a type but no native name
  // fails, and so does the reverse.
  std::set<std::string> expectedFields;
  for (const auto& [name, native] : c.fieldNameMap) expectedFields.insert(name);
  EXPECT_EQ(fields, expectedFields);
  // This needs its own column because of the placeholder aliases: WabeNodesDelete has three fields
  // but four keys here.
  std::set<std::string> params;
  for (const auto& [name, type] : m.ParamsTypeMap()) params.insert(name);
  EXPECT_EQ(params, c.paramsTypeMap);
  EXPECT_EQ(m.PathParamsNameMap(), c.pathParams);
  EXPECT_EQ(m.QueryParamsNameMap(), c.queryParams);
  // Header parameters, the dispatch parameter and result headers are expected empty for all rows.
  // An operation that uses one of them needs a new column in MetadataCase.
  EXPECT_TRUE(m.HeaderParamsNameMap().empty());
  EXPECT_EQ(m.DispatchParam(), "");
  EXPECT_EQ(m.BodyParamActualName(), c.body);
  EXPECT_EQ(m.ErrorCodeMap(), c.errorCodes);
  EXPECT_TRUE(m.ResultHeadersNameMap().empty());
  EXPECT_EQ(m.ErrorHeadersNameMap(), c.errorHeaders);
}

// GoogleTest requires these names to be unique within the suite and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Operations, OperationMetadata, ::testing::ValuesIn(Cases()),
                         [](const auto& instance) { return instance.param.name; });

// Checks the structure type that describes an operation's arguments, first with required and
// optional parameters and then with none.
TEST(OperationInputType, NamesFieldsByCanonicalNameWithNativeArgumentNames) {
  auto input = orgs::sddcsDeleteInputType();
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->Name(), "operation-input");
  EXPECT_TRUE(input->Validators().empty());
  EXPECT_EQ(input->CanonicalFieldMap(),
            (plix::bindings::CanonicalFieldTable{{"org", "Org"},
                                                 {"sddc", "Sddc"},
                                                 {"retain_configuration", "RetainConfiguration"},
                                                 {"template_name", "TemplateName"},
                                                 {"force", "Force"}}));
  // Optional parameters are optional types; "force" is a string here.
  auto force = input->Field("force");
  // Stops here on a missing field, as the next line dereferences the pointer.
  ASSERT_NE(force, nullptr);
  const auto* optional = force->As<plix::bindings::OptionalType>();
  ASSERT_NE(optional, nullptr);
  EXPECT_EQ(optional->ElementType()->Kind(), plix::bindings::BindingKind::String);
  EXPECT_EQ(input->Field("org")->Kind(), plix::bindings::BindingKind::String);

  // An operation without parameters still yields a structure type, one with no fields, rather than
  // null.
  auto none = orgsListInputType();
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(none->FieldNames().empty());
}

}  // namespace
}  // namespace qel::services
