// Every operation of every client, as its request leaves on the wire
// (method, path, query, body) and as its reply comes back, against a local
// HTTP server through the REST connector.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "runtime/lib/rest/http_client.hpp"
#include "runtime/protocol/client/rest_connector.hpp"
#include "services/grixt-qel-aws-integration/api/grix_qel_aws_integration_client.hpp"
#include "services/qel/draas/site_recovery_client.hpp"
#include "services/qel/draas/site_recovery_wabe_nodes_client.hpp"
#include "services/qel/draas/task_client.hpp"
#include "services/qel/orgs/account_link/compatible_subnets_client.hpp"
#include "services/qel/orgs/account_link/connected_accounts_client.hpp"
#include "services/qel/orgs/sddcs/hyxs_client.hpp"
#include "services/qel/orgs/sddcs_client.hpp"
#include "services/qel/orgs/tasks_client.hpp"
#include "services/qel/orgs_client.hpp"
#include "services/support/fixtures.hpp"
#include "services/support/recording_server.hpp"

namespace qel::services {
namespace {

using client::CallError;
using client::ConnectorPtr;
using Json = nlohmann::json;
namespace net = grixt_qel_aws_integration::model;
namespace dr = draas::model;

// What a call gave back, in a few words: a summary of the record, or the
// error's text.
template <class T, class F>
std::string Summary(const std::expected<T, CallError>& result, F summarise) {
  // A failed call becomes text as well, so it shows up as a mismatch against the row's result, and
  // the empty expected is never dereferenced.
  return result ? summarise(*result) : "error:" + result.error().Text();
}
// For operations that return no record: success has nothing to summarise, so the row expects the
// word done.
std::string Summary(const std::expected<void, CallError>& result) {
  return result ? "done" : "error:" + result.error().Text();
}
// Serves list results in two ways: passed by name as the summarise argument, as
// Count<model::Task>, or called inside a summarising lambda on a record's Results.
template <class T>
std::string Count(const std::vector<T>& list) {
  return std::to_string(list.size());
}

// One call, the request it must produce, the reply the server gives and the summary expected back.
// Rows fill it by position, so the order of the fields is the order of the values in the tables
// below.
struct WireCase {
  std::string name;
  // Builds a client on the given connector, makes the call and reduces the outcome to text, so
  // that operations with different result types fit in one table.
  std::function<std::string(const ConnectorPtr&)> call;
  std::string method;
  std::string path;  // as sent, without the query
  // Names as they appear on the wire, with values in plain, unescaped form, such as "status eq
  // STARTED".
  std::multimap<std::string, std::string> query;
  // If the operation has a body parameter, this is that record alone. Otherwise it is an object of
  // all the arguments that were set, under their canonical names, path and query ones included:
  // TasksUpdate sends org, task and action. No arguments give an empty object.
  Json body;
  int status;         // the server's reply
  std::string reply;
  std::string result;  // the call's summary
};

// Must stay in the namespace of WireCase for GoogleTest to find it.
void PrintTo(const WireCase& c, std::ostream* os) { *os << c.name; }

std::string Fixture(const std::string& name) { return testing::ReadFixture(name); }
// Cuts one record out of a list fixture, to serve as the reply of an operation that returns a
// single record. Without a list name the fixture itself must be an array; with one, the array is
// read from that key, as "results" for the linked VPCs.
std::string FirstOf(const std::string& fixture, const std::string& list = "") {
  Json json = Json::parse(Fixture(fixture));
  return (list.empty() ? json[0] : json[list][0]).dump();
}

// These constants are at namespace scope, so lambdas can use them without a capture, as the one in
// OrgsGet does.
const std::string kOrg = "org-1";
const std::string kSddc = "sddc-1";
// Common prefix of the paths in NetworkCases().
const std::string kInfra = "/cloud-service/api/v1/infra";

// Organizations, SDDCs, tasks, hyxs and account linking. The using directive is local to this
// function, so model:: in these rows means the orgs records, while the disaster recovery rows name
// theirs through dr.
std::vector<WireCase> CoreCases() {
  using namespace orgs;
  using account_link::NewDefaultCompatibleSubnetsClient;
  using account_link::NewDefaultConnectedAccountsClient;
  using sddcs::NewDefaultHyxsClient;
  // The rows run long after this function has returned, so their lambdas capture these helpers and
  // config by value; a capture by reference would dangle.
  auto sddcId = [](const model::Sddc& s) { return s.Id; };
  auto taskId = [](const model::Task& t) { return t.Id; };
  // Shared by both create rows. configJson lists exactly the four fields set here, so any further
  // key in the body, even a null one, fails the comparison.
  const model::AwsSddcConfig config{.Region = "US_EAST_1", .Name = "prod", .NumHosts = 3, .Provider = "AWS"};
  const Json configJson = {{"region", "US_EAST_1"}, {"name", "prod"}, {"num_hosts", 3}, {"provider", "AWS"}};
  // The rows come in pairs where an option matters. SddcsCreate leaves validate_only unset and
  // expects no query, while SddcsCreateValidateOnly passes true and expects validateOnly=true with
  // the same body. A false is not the same as unset: SddcsList passes false and expects
  // includeDeleted=false to be sent.
  return {
      {"OrgsGet",
       [](auto c) { return Summary(NewDefaultOrgsClient(c).Get(kOrg), [](auto& o) { return *o.DisplayName; }); },
       "GET",
       "/qel/api/orgs/org-1",
       {},
       {{"org", kOrg}},
       200,
       Fixture("organization.json"),
       "Example Corp"},
      {"OrgsList",
       [](auto c) { return Summary(NewDefaultOrgsClient(c).List(), Count<model::Organization>); },
       "GET",
       "/qel/api/orgs",
       {},
       Json::object(),
       200,
       "[" + Fixture("organization.json") + "]",
       "1"},
      {"SddcsCreate",
       [=](auto c) { return Summary(NewDefaultSddcsClient(c).Create(kOrg, config, std::nullopt), taskId); },
       "POST",
       "/qel/api/orgs/org-1/sddcs",
       {},
       configJson,
       201,
       Fixture("task.json"),
       "task-5e6f"},
      {"SddcsCreateValidateOnly",
       [=](auto c) { return Summary(NewDefaultSddcsClient(c).Create(kOrg, config, true), taskId); },
       "POST",
       "/qel/api/orgs/org-1/sddcs",
       {{"validateOnly", "true"}},
       configJson,
       201,
       Fixture("task.json"),
       "task-5e6f"},
      {"SddcsDelete",
       [=](auto c) { return Summary(NewDefaultSddcsClient(c).Delete(kOrg, kSddc, true, "tmpl", "true"), taskId); },
       "DELETE",
       "/qel/api/orgs/org-1/sddcs/sddc-1",
       {{"retain_configuration", "true"}, {"template_name", "tmpl"}, {"force", "true"}},
       {{"org", kOrg}, {"sddc", kSddc}, {"retain_configuration", true}, {"template_name", "tmpl"}, {"force", "true"}},
       200,
       Fixture("task.json"),
       "task-5e6f"},
      {"SddcsDeleteWithoutOptions",
       [=](auto c) {
         // Unset options must vanish from both the query and the body, not travel as null or empty
         // text. Compare SddcsDelete above, where the same three options appear in both places.
         return Summary(NewDefaultSddcsClient(c).Delete(kOrg, kSddc, std::nullopt, std::nullopt, std::nullopt), taskId);
       },
       "DELETE",
       "/qel/api/orgs/org-1/sddcs/sddc-1",
       {},
       {{"org", kOrg}, {"sddc", kSddc}},
       200,
       Fixture("task.json"),
       "task-5e6f"},
      {"SddcsGet",
       [=](auto c) { return Summary(NewDefaultSddcsClient(c).Get(kOrg, kSddc), sddcId); },
       "GET",
       "/qel/api/orgs/org-1/sddcs/sddc-1",
       {},
       {{"org", kOrg}, {"sddc", kSddc}},
       200,
       Fixture("sddc.json"),
       "sddc-4c1d"},
      {"SddcsList",
       [=](auto c) { return Summary(NewDefaultSddcsClient(c).List(kOrg, false), Count<model::Sddc>); },
       "GET",
       "/qel/api/orgs/org-1/sddcs",
       {{"includeDeleted", "false"}},
       {{"org", kOrg}, {"include_deleted", false}},
       200,
       "[" + Fixture("sddc.json") + "," + Fixture("sddc.json") + "]",
       "2"},
      {"SddcsPatch",
       [=](auto c) { return Summary(NewDefaultSddcsClient(c).Patch(kOrg, kSddc, {.Name = "renamed"}), sddcId); },
       "PATCH",
       "/qel/api/orgs/org-1/sddcs/sddc-1",
       {},
       {{"name", "renamed"}},
       200,
       Fixture("sddc.json"),
       "sddc-4c1d"},
      {"TasksGet",
       [=](auto c) { return Summary(NewDefaultTasksClient(c).Get(kOrg, "task-1"), taskId); },
       "GET",
       "/qel/api/orgs/org-1/tasks/task-1",
       {},
       {{"org", kOrg}, {"task", "task-1"}},
       200,
       Fixture("task.json"),
       "task-5e6f"},
      {"TasksList",
       [=](auto c) { return Summary(NewDefaultTasksClient(c).List(kOrg, "status eq STARTED"), Count<model::Task>); },
       "GET",
       "/qel/api/orgs/org-1/tasks",
       {{"$filter", "status eq STARTED"}},
       {{"org", kOrg}, {"filter", "status eq STARTED"}},
       200,
       "[" + Fixture("task.json") + "]",
       "1"},
      {"TasksUpdate",
       [=](auto c) { return Summary(NewDefaultTasksClient(c).Update(kOrg, "task-1", "cancel"), taskId); },
       "POST",
       "/qel/api/orgs/org-1/tasks/task-1",
       {{"action", "cancel"}},
       {{"org", kOrg}, {"task", "task-1"}, {"action", "cancel"}},
       200,
       Fixture("task.json"),
       "task-5e6f"},
      {"HyxsCreate",
       [=](auto c) {
         // The config is the body parameter, so the body holds just its two fields; the action
         // goes into the query and must not show up in the body.
         return Summary(
             NewDefaultHyxsClient(c).Create(kOrg, kSddc, {.AvailabilityZone = "us-east-1a", .NumHosts = 2}, "add"),
             taskId);
       },
       "POST",
       "/qel/api/orgs/org-1/sddcs/sddc-1/hyxs",
       {{"action", "add"}},
       {{"availability_zone", "us-east-1a"}, {"num_hosts", 2}},
       201,
       Fixture("task.json"),
       "task-5e6f"},
      {"CompatibleSubnetsGet",
       [=](auto c) {
         // Arguments go by position, and several neighbours are strings, so the distinct values
         // reveal a swap. The query uses camel-case names and text, numOfHosts=3 as "3", while the
         // body keeps canonical names and JSON types, num_of_hosts as the number 3.
         return Summary(NewDefaultCompatibleSubnetsClient(c).Get(kOrg, "acct-1", "us-east-1", kSddc, true, "i3.metal",
                                                                 "SingleAZ", 3),
                        [](auto& s) { return *s.VpcMap.at("vpc-cust1").VpcId; });
       },
       "GET",
       "/qel/api/orgs/org-1/account-link/compatible-subnets",
       {{"linkedAccountId", "acct-1"},
        {"region", "us-east-1"},
        {"sddc", kSddc},
        {"forceRefresh", "true"},
        {"instanceType", "i3.metal"},
        {"sddcType", "SingleAZ"},
        {"numOfHosts", "3"}},
       {{"org", kOrg},
        {"linked_account_id", "acct-1"},
        {"region", "us-east-1"},
        {"sddc", kSddc},
        {"force_refresh", true},
        {"instance_type", "i3.metal"},
        {"sddc_type", "SingleAZ"},
        {"num_of_hosts", 3}},
       200,
       Fixture("compatible_subnets.json"),
       "vpc-cust1"},
      {"CompatibleSubnetsPost",
       [=](auto c) {
         // The operation has no body parameter, yet the POST still carries its arguments, here an
         // object with just org.
         return Summary(NewDefaultCompatibleSubnetsClient(c).Post(kOrg), [](auto& s) { return *s.SubnetId; });
       },
       "POST",
       "/qel/api/orgs/org-1/account-link/compatible-subnets",
       {},
       {{"org", kOrg}},
       200,
       Fixture("aws_subnet.json"),
       "subnet-cust1"},
      {"ConnectedAccountsDelete",
       [=](auto c) {
         // The account id is in the path under one spelling and in the body under its canonical
         // name, linked_account_path_id. The reply is a single account, so the row takes the first
         // one from the list fixture.
         return Summary(NewDefaultConnectedAccountsClient(c).Delete(kOrg, "acct-1", true),
                        [](auto& a) { return *a.AccountNumber; });
       },
       "DELETE",
       "/qel/api/orgs/org-1/account-link/connected-accounts/acct-1",
       {{"forceEvenWhenSddcPresent", "true"}},
       {{"org", kOrg}, {"linked_account_path_id", "acct-1"}, {"force_even_when_sddc_present", true}},
       200,
       FirstOf("connected_accounts.json"),
       "123456789012"},
      {"ConnectedAccountsGet",
       [=](auto c) {
         // The reply is a bare JSON array, decoded straight into a vector, so the summary is the
         // number of accounts.
         return Summary(NewDefaultConnectedAccountsClient(c).Get(kOrg, "AWS"),
                        Count<model::AwsCustomerConnectedAccount>);
       },
       "GET",
       "/qel/api/orgs/org-1/account-link/connected-accounts",
       {{"provider", "AWS"}},
       {{"org", kOrg}, {"provider", "AWS"}},
       200,
       Fixture("connected_accounts.json"),
       "2"},
  };
}

// Site recovery, its wabe nodes and the disaster recovery tasks, all under /qel/draas/api.
std::vector<WireCase> DisasterRecoveryCases() {
  using namespace draas;
  // The task record here is a different type from the one in CoreCases(), hence a second helper of
  // the same name.
  auto taskId = [](const dr::Task& t) { return t.Id; };
  const std::string base = "/qel/draas/api/orgs/org-1/sddcs/sddc-1/site-recovery";
  // SiteRecoveryPostWithoutConfig pins down an unset optional body: the request carries the JSON
  // value null, not an empty object and not the path arguments. SiteRecoveryDelete shows that a
  // false flag is still sent, as deactivate_tzm=false.
  return {
      {"SiteRecoveryDelete",
       [=](auto c) { return Summary(NewDefaultSiteRecoveryClient(c).Delete(kOrg, kSddc, true, false), taskId); },
       "DELETE",
       base,
       {{"force", "true"}, {"deactivate_tzm", "false"}},
       {{"org", kOrg}, {"sddc", kSddc}, {"force", true}, {"deactivate_tzm", false}},
       200,
       Fixture("draas_task.json"),
       "drtask-1"},
      {"SiteRecoveryGet",
       [=](auto c) {
         // The state is optional in the record, so the summary dereferences it; the fixture has to
         // supply one.
         return Summary(NewDefaultSiteRecoveryClient(c).Get(kOrg, kSddc), [](auto& r) { return *r.SiteRecoveryState; });
       },
       "GET",
       base,
       {},
       {{"org", kOrg}, {"sddc", kSddc}},
       200,
       Fixture("site_recovery.json"),
       "ACTIVATED"},
      {"SiteRecoveryPost",
       [=](auto c) {
         // The braces fill the record's first field, which must come out as
         // wabe_extension_key_suffix. The org and SDDC ids are in the path alone, because the
         // config is the body.
         return Summary(NewDefaultSiteRecoveryClient(c).Post(kOrg, kSddc, dr::ActivateSiteRecoveryConfig{"dr01"}),
                        taskId);
       },
       "POST",
       base,
       {},
       {{"wabe_extension_key_suffix", "dr01"}},
       200,
       Fixture("draas_task.json"),
       "drtask-1"},
      {"SiteRecoveryPostWithoutConfig",
       [=](auto c) { return Summary(NewDefaultSiteRecoveryClient(c).Post(kOrg, kSddc, std::nullopt), taskId); },
       "POST",
       base,
       {},
       nullptr,
       200,
       Fixture("draas_task.json"),
       "drtask-1"},
      {"WabeNodesDelete",
       [=](auto c) { return Summary(NewDefaultSiteRecoveryWabeNodesClient(c).Delete(kOrg, kSddc, "node-w1"), taskId); },
       "DELETE",
       base + "/wabe-nodes/node-w1",
       {},
       {{"org", kOrg}, {"sddc", kSddc}, {"wabe_node", "node-w1"}},
       200,
       Fixture("draas_task.json"),
       "drtask-1"},
      {"WabeNodesPost",
       [=](auto c) {
         // Same JSON key as the site recovery config but a separate record type and a longer path;
         // the different suffix, dr02, keeps the two rows apart.
         return Summary(NewDefaultSiteRecoveryWabeNodesClient(c).Post(kOrg, kSddc, dr::ProvisionWabeConfig{"dr02"}),
                        taskId);
       },
       "POST",
       base + "/wabe-nodes",
       {},
       {{"wabe_extension_key_suffix", "dr02"}},
       200,
       Fixture("draas_task.json"),
       "drtask-1"},
      {"DisasterRecoveryTaskGet",
       [=](auto c) { return Summary(NewDefaultTaskClient(c).Get(kOrg, "drtask-1"), taskId); },
       "GET",
       "/qel/draas/api/orgs/org-1/tasks/drtask-1",
       {},
       {{"org", kOrg}, {"task", "drtask-1"}},
       200,
       Fixture("draas_task.json"),
       "drtask-1"},
  };
}

// The network integration client, whose operations all hang under kInfra.
std::vector<WireCase> NetworkCases() {
  using grixt_qel_aws_integration::api::NewDefaultGrixQelAwsIntegrationClient;
  // Makes a fresh client for each call. The rows capture this lambda by value, for the same
  // lifetime reason as the helpers in CoreCases().
  auto net = [](const ConnectorPtr& c) { return NewDefaultGrixQelAwsIntegrationClient(c); };
  // Reply for both CreatePublicIp and GetPublicIp, which summarise different fields of it: the
  // address in one, the display name in the other.
  const std::string ip = R"({"ip": "203.0.113.50", "display_name": "web", "id": "ip-1"})";
  // Reply for both BGP rows. The AS number is a JSON string and the MTU a JSON number, so reading
  // one from each row covers both kinds.
  const std::string bgp = R"({"local_as_num": "64512", "route_preference": "DX_PREFERRED_OVER_VPN", "mtu": 9001})";
  // Rows with status 204 have an empty reply and expect done. ListPublicIpsWithoutResults covers a
  // list reply that lacks its results key: the call must succeed with an empty list, giving "0",
  // rather than report an error.
  return {
      {"AttachVif",
       [=](auto c) { return Summary(net(c).AttachVif("vif-1", "attach")); },
       "POST",
       kInfra + "/direct-connect/vifs/vif-1",
       {{"action", "attach"}},
       {{"vif_id", "vif-1"}, {"action", "attach"}},
       204,
       "",
       "done"},
      {"CreatePublicIp",
       [=](auto c) {
         // The id goes into the path and stays out of the body, which has just the display name.
         // The address in the summary was not in the request, so it can come from the reply alone.
         return Summary(net(c).CreatePublicIp("ip-1", {.DisplayName = "web"}), [](auto& p) { return *p.Ip; });
       },
       "PUT",
       kInfra + "/public-ips/ip-1",
       {},
       {{"display_name", "web"}},
       200,
       ip,
       "203.0.113.50"},
      {"DeletePublicIp",
       [=](auto c) { return Summary(net(c).DeletePublicIp("ip-1", std::nullopt)); },
       "DELETE",
       kInfra + "/public-ips/ip-1",
       {},
       {{"public_ip_id", "ip-1"}},
       204,
       "",
       "done"},
      {"DeletePublicIpForced",
       [=](auto c) { return Summary(net(c).DeletePublicIp("ip-1", true)); },
       "DELETE",
       kInfra + "/public-ips/ip-1",
       {{"force", "true"}},
       {{"public_ip_id", "ip-1"}, {"force", true}},
       204,
       "",
       "done"},
      {"DeleteVifById",
       [=](auto c) { return Summary(net(c).DeleteVifById("vif-1")); },
       "DELETE",
       kInfra + "/direct-connect/vifs/vif-1",
       {},
       {{"vif_id", "vif-1"}},
       204,
       "",
       "done"},
      {"GetDxBgpInfo",
       [=](auto c) { return Summary(net(c).GetDxBgpInfo(), [](auto& b) { return *b.LocalAsNum; }); },
       "GET",
       kInfra + "/direct-connect/bgp",
       {},
       Json::object(),
       200,
       bgp,
       "64512"},
      {"GetLinkedVpc",
       [=](auto c) { return Summary(net(c).GetLinkedVpc("vpc-cust1"), [](auto& v) { return v.LinkedAccount; }); },
       "GET",
       kInfra + "/linked-vpcs/vpc-cust1",
       {},
       {{"linked_vpc_id", "vpc-cust1"}},
       200,
       FirstOf("linked_vpcs_list_result.json", "results"),
       "123456789012"},
      {"GetMgmtVmInfo",
       [=](auto c) {
         // Reaches into a record nested in a list. Reading with at() turns an empty list into an
         // exception, which GoogleTest reports as a failure of this row.
         return Summary(net(c).GetMgmtVmInfo("vm-1"), [](auto& v) { return v.IpAttachmentPairs.at(0).AttachmentId; });
       },
       "GET",
       kInfra + "/mgmt-vms/vm-1",
       {},
       {{"vm_id", "vm-1"}},
       200,
       R"({"id": "vm-1", "ips": ["10.2.0.4"], "ip_attachment_pairs": [{"ip": "10.2.0.4", "attachment_id": "att-1"}]})",
       "att-1"},
      {"GetPublicIp",
       [=](auto c) { return Summary(net(c).GetPublicIp("ip-1"), [](auto& p) { return *p.DisplayName; }); },
       "GET",
       kInfra + "/public-ips/ip-1",
       {},
       {{"public_ip_id", "ip-1"}},
       200,
       ip,
       "web"},
      {"GetRealizedStateStatus",
       [=](auto c) {
         // The status sits in an object of the same name, so the summary goes down two levels. The
         // intent path holds slashes, yet must arrive as one query value.
         return Summary(net(c).GetRealizedStateStatus("/infra/tier-1s/cgw"),
                        [](auto& s) { return *s.ConsolidatedStatus->ConsolidatedStatus; });
       },
       "GET",
       kInfra + "/realized-state/status",
       {{"intent_path", "/infra/tier-1s/cgw"}},
       {{"intent_path", "/infra/tier-1s/cgw"}},
       200,
       R"({"consolidated_status": {"consolidated_status": "SUCCESS"}, "intent_path": "/infra/tier-1s/cgw"})",
       "SUCCESS"},
      {"GetSddcUserConfig",
       [=](auto c) { return Summary(net(c).GetSddcUserConfig(), [](auto& u) { return u.ProviderName; }); },
       "GET",
       kInfra + "/sddc-user-config",
       {},
       Json::object(),
       200,
       Fixture("sddc_user_config.json"),
       "AWS"},
      {"ListAccounts",
       [=](auto c) { return Summary(net(c).ListAccounts(), [](auto& a) { return a.ShadowAccount; }); },
       "GET",
       kInfra + "/accounts",
       {},
       Json::object(),
       200,
       R"({"shadow_account": "123456789012"})",
       "123456789012"},
      {"ListAdvertisedRoutes",
       [=](auto c) {
         // Takes the first route of a wrapped list, so the row fails if the list or the cidr
         // inside it is not decoded.
         return Summary(net(c).ListAdvertisedRoutes(), [](auto& r) { return r.AdvertisedRoutes.at(0).Ipv4Cidr; });
       },
       "GET",
       kInfra + "/direct-connect/routes/advertised",
       {},
       Json::object(),
       200,
       R"({"advertised_routes": [{"ipv4_cidr": "10.2.0.0/23", "advertisement_state": "SUCCESS"}]})",
       "10.2.0.0/23"},
      {"ListConnectedServices",
       [=](auto c) {
         // The VPC id is a path parameter followed by a further segment, and it is repeated in the
         // body because the operation has no body parameter.
         return Summary(net(c).ListConnectedServices("vpc-cust1"), [](auto& l) { return *l.Results.at(0).Name; });
       },
       "GET",
       kInfra + "/linked-vpcs/vpc-cust1/connected-services",
       {},
       {{"linked_vpc_id", "vpc-cust1"}},
       200,
       R"({"results": [{"name": "s3", "enabled": true}]})",
       "s3"},
      {"ListLearnedRoutes",
       [=](auto c) { return Summary(net(c).ListLearnedRoutes(), [](auto& r) { return r.Ipv4Cidr.at(0); }); },
       "GET",
       kInfra + "/direct-connect/routes/learned",
       {},
       Json::object(),
       200,
       R"({"ipv4_cidr": ["172.31.0.0/16"]})",
       "172.31.0.0/16"},
      {"ListLinkedVpcs",
       [=](auto c) { return Summary(net(c).ListLinkedVpcs(), [](auto& l) { return Count(l.Results); }); },
       "GET",
       kInfra + "/linked-vpcs",
       {},
       Json::object(),
       200,
       Fixture("linked_vpcs_list_result.json"),
       "1"},
      {"ListMgmtVms",
       [=](auto c) { return Summary(net(c).ListMgmtVms(), [](auto& l) { return *l.Results.at(0).Id; }); },
       "GET",
       kInfra + "/mgmt-vms",
       {},
       Json::object(),
       200,
       R"({"results": [{"id": "vm-1"}]})",
       "vm-1"},
      {"ListPublicIps",
       [=](auto c) { return Summary(net(c).ListPublicIps(), [](auto& l) { return Count(l.Results); }); },
       "GET",
       kInfra + "/public-ips",
       {},
       Json::object(),
       200,
       Fixture("public_ips_list_result.json"),
       "2"},
      {"ListPublicIpsWithoutResults",
       [=](auto c) { return Summary(net(c).ListPublicIps(), [](auto& l) { return Count(l.Results); }); },
       "GET",
       kInfra + "/public-ips",
       {},
       Json::object(),
       200,
       R"({"result_count": 0})",
       "0"},
      {"ListVifs",
       [=](auto c) { return Summary(net(c).ListVifs(), [](auto& l) { return l.Results.at(0).BgpStatus; }); },
       "GET",
       kInfra + "/direct-connect/vifs",
       {},
       Json::object(),
       200,
       R"({"results": [{"direct_connect_id": "dx-1", "state": "available", "name": "vif", "id": "vif-1", "bgp_status": "UP"}]})",
       "UP"},
      {"UpdateConnectedService",
       [=](auto c) {
         // Two path parameters and a body: both ids must land in their own place in the path, and
         // the body is the status record alone, without them.
         return Summary(net(c).UpdateConnectedService("vpc-cust1", "s3", {.Enabled = true}),
                        [](auto& s) { return *s.Name; });
       },
       "PUT",
       kInfra + "/linked-vpcs/vpc-cust1/connected-services/s3",
       {},
       {{"enabled", true}},
       200,
       R"({"name": "s3", "enabled": true})",
       "s3"},
      {"UpdateDxBgpInfo",
       [=](auto c) {
         // Just one of the three fields is set, so the body must have the single key local_as_num.
         // The summary reads the MTU, which the request did not send, and so proves that the
         // result is the server's record and not the argument handed back.
         return Summary(
             net(c).UpdateDxBgpInfo({.LocalAsNum = "64512", .RoutePreference = std::nullopt, .Mtu = std::nullopt}),
             [](auto& b) { return std::to_string(*b.Mtu); });
       },
       "PUT",
       kInfra + "/direct-connect/bgp",
       {},
       {{"local_as_num", "64512"}},
       200,
       bgp,
       "9001"},
  };
}

// Joins the three tables into one suite, so a row's name must be unique across all of them, not
// just within its own table.
std::vector<WireCase> AllCases() {
  std::vector<WireCase> cases = CoreCases();
  // The list holds pointers to the functions, and each is called once in the inner loop.
  for (auto* more : {DisasterRecoveryCases, NetworkCases}) {
    // The returned vector lives until the inner loop ends and nobody else uses it, so its rows can
    // be moved out.
    for (WireCase& c : more()) cases.push_back(std::move(c));
  }
  return cases;
}

// GoogleTest builds a new fixture object for each row, so each has its own server and a request
// log that starts empty.
class ClientWire : public ::testing::TestWithParam<WireCase> {
 protected:
  testing::RecordingServer server_;
};

// Sets the server's reply, makes the call, then checks first what came back and then what was
// sent.
TEST_P(ClientWire, RequestAndReply) {
  const WireCase& c = GetParam();
  // Must come before the call, which waits for this reply.
  server_.Reply(c.status, c.reply);
  ConnectorPtr connector = plix::protocol::client::NewRestConnector(server_.BaseUrl(), plix::rest::HttpClient());

  // The request is made here. A wrong result does not end the test, so the checks of the request
  // below still run and help to explain it.
  EXPECT_EQ(c.call(connector), c.result);

  // Read after the call, since the log is filled by it.
  const auto requests = server_.Requests();
  // Ends the test if nothing arrived, as the next line reads the first entry. More than one
  // request is a failure too: an operation must send exactly one.
  ASSERT_EQ(requests.size(), 1u);
  const testing::RecordedRequest& sent = requests[0];
  EXPECT_EQ(sent.method, c.method);
  // The target includes the query, which is cut off at the question mark:
  // /qel/api/orgs/org-1/sddcs?validateOnly=true leaves /qel/api/orgs/org-1/sddcs. Without a
  // question mark find gives npos and the whole target is kept.
  EXPECT_EQ(sent.target.substr(0, sent.target.find('?')), c.path);
  // Compared as a multimap, so a parameter that is sent twice, or one the row does not list,
  // fails.
  EXPECT_EQ(sent.query, c.query);
  // For GET the length is compared, not the content. OrgsGet expects {"org":"org-1"}, which is 15
  // bytes, and a call without arguments expects 2 for the empty object. A missing header reads as
  // "none" and fails.
  if (sent.method == "GET") {
    // The test server does not read the bodies of GET requests; their
    // length still tells the compact JSON text that was sent.
    EXPECT_EQ(sent.headers.count("content-length") ? sent.headers.at("content-length") : "none",
              std::to_string(c.body.dump().size()))
        << c.body.dump();
  } else {
    // Compares parsed values, so key order and spacing do not matter. With exceptions turned off,
    // text that is not JSON parses to a discarded value, which equals nothing; the row then fails
    // and prints the raw body.
    EXPECT_EQ(Json::parse(sent.body, nullptr, false), c.body) << sent.body;
  }
}

// The row's name becomes part of the test's name, so it may hold just letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Operations, ClientWire, ::testing::ValuesIn(AllCases()),
                         [](const auto& instance) { return instance.param.name; });

}  // namespace
}  // namespace qel::services
