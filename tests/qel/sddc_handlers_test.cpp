// The SDDC handlers on replies the simulator never sends (a creation task
// without the SDDC's id, a record without a state or resource
// configuration), what the read writes on a refresh and after an import,
// and the pieces of the creation request.
#include <gtest/gtest.h>

#include <any>
#include <cstdint>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "qel/clientconnector.hpp"
#include "qel/data_source_qel_sddc.hpp"
#include "qel/resource_qel_sddc.hpp"
#include "qel/sddc_request.hpp"
#include "qel/sddc_state.hpp"
#include "runtime/lib/rest/support/local_server.hpp"
#include "tfplugin/test_support.hpp"
#include "local_provider_meta.hpp"

namespace qel {
namespace {

using nlohmann::json;
using plix::rest::testing::LocalServer;
using tfplugin::Value;

// Fields shared by the records and tasks the fake service returns; only the id varies. A test that
// needs another value lays it over through WithHeader or edits the returned json.
json EntityHeader(const std::string& id) {
  return {{"updated", "2024-01-02T03:04:05Z"},
          {"user_id", "u-1"},
          {"updated_by_user_id", "u-1"},
          {"created", "2024-01-02T03:04:05Z"},
          {"version", 1},
          {"user_name", "someone@example.com"},
          {"id", id}};
}

// Lays the fields over the header with json::update, so a field of the same name wins over the
// header's. The merge is shallow: a nested object replaces the old one whole.
json WithHeader(const std::string& id, const json& fields) {
  json record = EntityHeader(id);
  record.update(fields);
  return record;
}

// The console and the service on one server: the token endpoint hands out a
// token, every other request gets `reply`.
class Service {
 public:
  // The reply is dumped once, in the capture, so the handler holds text of its own and a later
  // change to the caller's json does not reach it. A test that needs another reply builds another
  // Service.
  explicit Service(json reply)
      : server_([reply = reply.dump()](const httplib::Request& req, httplib::Response& res) {
          // The client gets its token from the same server, so this path is split off first;
          // otherwise it would receive the SDDC record in place of a token.
          if (req.path == kTokenPath) {
            res.set_content(R"({"access_token":"access-1"})", "application/json");
          } else {
            res.status = req.method == "POST" ? 201 : 200;
            res.set_content(reply, "application/json");
          }
        }) {}

  std::any Meta() const { return test::LocalMeta(server_.BaseUrl()); }
  const LocalServer& Server() const { return server_; }

 private:
  LocalServer server_;
};

// The header's id names the task itself, task-7, and the reply has no resource id. Create has to
// fail here, since without that id there is nothing to wait for or to record.
TEST(SddcCreateTest, TaskWithoutResourceIdFailsAndRecordsNoId) {
  Service service(WithHeader("task-7", {{"status", "STARTED"}}));
  const auto resource = resourceSddc();
  auto d =
      tfplugin::test::NewResourceData(resource, {}, {{"sddc_name", "prod"}, {"num_host", 3}, {"region", "US_WEST_2"}});
  tfplugin::Context ctx;

  const auto result = resource.create(ctx, *d, service.Meta());

  ASSERT_FALSE(result);
  EXPECT_EQ(result.Message(),
            "Error while creating sddc prod: the creation task task-7 does not name the SDDC it creates "
            "(it has no resource id)");
  // An empty id means nothing is recorded for the SDDC, which is why the message has to carry the
  // task's id.
  EXPECT_EQ(d->Id(), "");
  // Only the creation request went out: no wait on a task that names nothing.
  std::size_t serviceCalls = 0;
  // Each comparison adds 0 or 1, so token exchanges count nothing and the creation POST alone
  // gives 1.
  for (const auto& r : service.Server().Requests()) serviceCalls += r.path != kTokenPath;
  EXPECT_EQ(serviceCalls, 1u);
}

// A deployed SDDC as the service reports it.
json DeployedSddc() {
  // The host is listed three times and the cluster's capacity is 3 * 25005 = 75015, so a read can
  // work out 3 hosts and 25005 per host. A change to the host list or the capacity has to keep the
  // two in step.
  json host = {{"provider", "AWS"}, {"instance_type", "r5.metal"}, {"hyx_id", "h-1"}};
  return WithHeader(
      "sddc-1", {
                    {"name", "prod"},
                    {"sddc_state", "READY"},
                    {"provider", "AWS"},
                    {"resource_config",
                     {
                         {"provider", "AWS"},
                         {"region", "US_WEST_2"},
                         {"deployment_type", "MultiAZ"},
                         {"sso_domain", "corp.example"},
                         {"vxlan_subnet", "10.9.0.0/16"},
                         {"skip_creating_vxlan", false},
                         {"vpc_info", {{"vpc_cidr", "10.4.0.0/16"}}},
                         {"hqz_url", "https://hqz.example/"},
                         {"cloud_username", "cloudadmin@corp.example"},
                         {"cloud_password", "s3cret"},
                         {"grix_api_public_endpoint_url", "https://proxy.example/sks-grixt-manager"},
                         {"hyx_hosts", json::array({host, host, host})},
                         {"clusters", json::array({{{"cluster_id", "c-1"},
                                                    {"hyx_host_info", {{"instance_type", "r5.metal"}}},
                                                    {"hyx_host_list", json::array({host, host, host})},
                                                    {"cluster_capacity", {{"storage_capacity_gib", 3 * 25005}}}}})},
                         {"account_link_sddc_config",
                          json::array({{{"customer_subnet_ids", {"subnet-1"}}, {"connected_account_id", "acct-1"}}})},
                     }},
                });
}

// The data source reads what the resource reads; a record it cannot
// stand for (another SDDC, a deleted one) fails rather than yield nothing.
TEST(SddcDataSourceTest, ReadsTheSddcOrFails) {
  // Each variant is a copy of the deployed record with one field changed, so its failure can be
  // put down to that field.
  json deleted = DeployedSddc();
  deleted["sddc_state"] = "DELETED";
  json other = DeployedSddc();
  other["id"] = "sddc-2";
  struct Case {
    const char* name;
    json reply;
    const char* error;  // null: read
  };
  const Case cases[] = {
      {"deployed", DeployedSddc(), nullptr},
      {"deleted", deleted, "Error while getting the SDDC with ID sddc-1: it is deleted"},
      {"another SDDC's record", other,
       "Error while getting the SDDC with ID sddc-1: the service answered with the record of SDDC \"sddc-2\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A Service has one fixed reply, so each row gets its own server.
    Service service(c.reply);
    const auto source = dataSourceQelSddc();
    auto d = tfplugin::test::NewResourceData(source, {}, {{"sddc_id", "sddc-1"}});
    tfplugin::Context ctx;

    const auto result = source.read(ctx, *d, service.Meta());

    if (c.error != nullptr) {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.Message(), c.error);
      continue;
    }
    ASSERT_TRUE(result) << result.Message();
    EXPECT_EQ(d->Id(), "sddc-1");
    const auto state = tfplugin::test::StateOf(*d);
    EXPECT_EQ(state.Get("sddc_name"), Value("prod"));
    EXPECT_EQ(state.Get("sddc_state"), Value("READY"));
    EXPECT_EQ(state.Get("num_host"), Value(3));
    EXPECT_EQ(state.Get("region"), Value("US_WEST_2"));
    EXPECT_EQ(state.Get("hqz_url"), Value("https://hqz.example/"));
    EXPECT_EQ(state.Get("cloud_password"), Value("s3cret"));
    // The value comes from the record's grix_api_public_endpoint_url field, whose name differs
    // from the attribute's.
    EXPECT_EQ(state.Get("grixt_reverse_proxy_url"), Value("https://proxy.example/sks-grixt-manager"));
  }
}

TEST(SddcReadTest, RefreshWritesTheComputedAttributesAndTheHostCount) {
  Service service(DeployedSddc());
  const auto resource = resourceSddc();
  // The stored values differ from the record: 2 hosts against 3, and the region in another
  // spelling. That shows which attributes a refresh overwrites and which it leaves alone.
  tfplugin::ValueMap state = {{"id", "sddc-1"}, {"sddc_name", "prod"}, {"num_host", 2}, {"region", "us-west-2"}};
  // The same map serves as prior state and as current values, so the data holds no pending change.
  auto d = tfplugin::test::NewResourceData(resource, state, state);
  tfplugin::Context ctx;

  const auto result = resource.read(ctx, *d, service.Meta());

  ASSERT_TRUE(result) << result.Message();
  const auto after = tfplugin::test::StateOf(*d);
  EXPECT_EQ(after.Get("sddc_state"), Value("READY"));
  EXPECT_EQ(after.Get("hqz_url"), Value("https://hqz.example/"));
  EXPECT_EQ(after.Get("cloud_username"), Value("cloudadmin@corp.example"));
  EXPECT_EQ(after.Get("cloud_password"), Value("s3cret"));
  EXPECT_EQ(after.Get("grixt_reverse_proxy_url"), Value("https://proxy.example/sks-grixt-manager"));
  // The hosts the SDDC has (a host change that ended after its apply
  // stopped waiting shows here, not as a change to send again).
  EXPECT_EQ(after.Get("num_host"), Value(3));
  // Other configured values stay as they are, even where the service differs.
  EXPECT_EQ(after.Get("region"), Value("us-west-2"));
  EXPECT_TRUE(after.Get("deployment_type").IsNull());
  EXPECT_TRUE(after.Get("vpc_cidr").IsNull());
  EXPECT_TRUE(after.Get("host_instance_type").IsNull());
}

TEST(SddcReadTest, AfterAnImportFillsWhatTheRecordTells) {
  Service service(DeployedSddc());
  const auto resource = resourceSddc();
  // With a state that holds nothing but the id, as after an import, the read also fills the
  // configured attributes that a refresh leaves alone.
  auto d = tfplugin::test::NewResourceData(resource, {{"id", "sddc-1"}}, {{"id", "sddc-1"}});
  tfplugin::Context ctx;

  const auto result = resource.read(ctx, *d, service.Meta());

  ASSERT_TRUE(result) << result.Message();
  const auto after = tfplugin::test::StateOf(*d);
  EXPECT_EQ(after.Get("sddc_name"), Value("prod"));
  EXPECT_EQ(after.Get("num_host"), Value(3));
  EXPECT_EQ(after.Get("region"), Value("US_WEST_2"));
  EXPECT_EQ(after.Get("provider_type"), Value("AWS"));
  EXPECT_EQ(after.Get("deployment_type"), Value("MultiAZ"));
  EXPECT_EQ(after.Get("sso_domain"), Value("corp.example"));
  EXPECT_EQ(after.Get("vxlan_subnet"), Value("10.9.0.0/16"));
  EXPECT_EQ(after.Get("skip_creating_vxlan"), Value(false));
  EXPECT_EQ(after.Get("vpc_cidr"), Value("10.4.0.0/16"));
  // The service's r5.metal is turned into the configuration's spelling, R5_METAL.
  EXPECT_EQ(after.Get("host_instance_type"), Value("R5_METAL"));
  ASSERT_EQ(after.Get("account_link_sddc_config").AsList().size(), 1u);
  const auto& link = after.Get("account_link_sddc_config").AsList()[0];
  EXPECT_EQ(link.Get("customer_subnet_ids"), Value(std::vector<std::string>{"subnet-1"}));
  EXPECT_EQ(link.Get("connected_account_id"), Value("acct-1"));
  EXPECT_EQ(after.Get("cloud_password"), Value("s3cret"));
  EXPECT_EQ(after.Get("storage_capacity"), Value("25TB"));  // 25005 per host
  // Not in the record: left for the defaults or unset.
  EXPECT_TRUE(after.Get("sddc_template_id").IsNull());
  EXPECT_TRUE(after.Get("delay_account_link").IsNull());
}

TEST(SddcReadTest, ImportLeavesStorageUnsetWhenThePerHostFigureIsNoCapacity) {
  // The first total is 31110, which gives 10370 per host, a figure no capacity label stands for.
  // The second is 75016, which leaves 1 over when split among 3 hosts; integer division that
  // ignored the remainder would give 25005 and report 25TB.
  json record = DeployedSddc();
  // 10370 per host (fixed-size hosts), and a total that does not divide.
  for (std::int64_t total : {3 * 10370, 3 * 25005 + 1}) {
    // The keys on this path exist in DeployedSddc(). On a non-const json, operator[] adds a
    // missing key rather than failing, so a misspelt one would leave the old capacity in place.
    record["resource_config"]["clusters"][0]["cluster_capacity"]["storage_capacity_gib"] = total;
    Service service(record);
    const auto resource = resourceSddc();
    auto d = tfplugin::test::NewResourceData(resource, {{"id", "sddc-1"}}, {{"id", "sddc-1"}});
    tfplugin::Context ctx;
    ASSERT_TRUE(resource.read(ctx, *d, service.Meta()));
    EXPECT_TRUE(tfplugin::test::StateOf(*d).Get("storage_capacity").IsNull()) << total;
  }
}

TEST(SddcReadTest, RecordWithoutStateOrResourceConfigKeepsTheSddc) {
  Service service(WithHeader("sddc-1", {{"name", "prod"}}));
  const auto resource = resourceSddc();
  tfplugin::ValueMap state = {{"id", "sddc-1"},         {"sddc_name", "prod"},   {"num_host", 1},
                              {"region", "US_WEST_2"},  {"sddc_state", "READY"}, {"hqz_url", "https://hqz/"},
                              {"cloud_password", "old"}};
  auto d = tfplugin::test::NewResourceData(resource, state, state);
  tfplugin::Context ctx;

  const auto result = resource.read(ctx, *d, service.Meta());

  ASSERT_TRUE(result) << result.Message();
  // A missing state is not taken for DELETED, so the SDDC stays recorded.
  EXPECT_EQ(d->Id(), "sddc-1");
  const auto after = tfplugin::test::StateOf(*d);
  // The state attribute is written even when the record has none, so READY becomes empty. The
  // values that come from resource_config keep what the state had, as there is no configuration to
  // read them from.
  EXPECT_EQ(after.Get("sddc_state").AsString(), "");
  EXPECT_EQ(after.Get("hqz_url"), Value("https://hqz/"));
  EXPECT_EQ(after.Get("cloud_password"), Value("old"));
}

// What `num_host` reads back: the hosts the record lists, none while the
// SDDC is being created, and nothing (the state keeps its count) when a
// deployed SDDC's record lists no hosts.
TEST(SddcReadTest, HostCountFromTheRecord) {
  const json host = {{"provider", "AWS"}, {"instance_type", "i3.metal"}, {"hyx_id", "h"}};
  const json twoHosts = json::array({host, host});
  // Takes the configuration by value to add the provider, so even the row with an empty object
  // sends a resource_config that is present and merely lists no hosts.
  const auto record = [](const char* state, json config) {
    config["provider"] = "AWS";
    return json{{"sddc_state", state}, {"resource_config", config}};
  };
  struct Case {
    const char* name;
    json record;
    // Unset means the read writes no count and the prior one stays.
    std::optional<std::int64_t> hosts;
  };
  // Without a top-level host list the clusters' lists are added up: 2 in c-1 and 1 in c-2 make 3.
  // DEPLOYING gives 0 although two hosts are listed.
  const Case cases[] = {
      {"host list", record("READY", {{"hyx_hosts", twoHosts}}), 2},
      {"clusters only",
       record("READY", {{"clusters", json::array({{{"cluster_id", "c-1"}, {"hyx_host_list", twoHosts}},
                                                  {{"cluster_id", "c-2"}, {"hyx_host_list", json::array({host})}}})}}),
       3},
      {"being created", record("DEPLOYING", {{"hyx_hosts", twoHosts}}), 0},
      {"no hosts listed", record("READY", json::object()), std::nullopt},
      {"no resource config", {{"sddc_state", "READY"}}, std::nullopt},
  };
  for (const auto& c : cases) {
    Service service(WithHeader("sddc-1", c.record));
    const auto resource = resourceSddc();
    // The prior count of 5 equals none of the counts the rows expect, so a kept value can be told
    // from a written one.
    tfplugin::ValueMap state = {{"id", "sddc-1"}, {"sddc_name", "prod"}, {"num_host", 5}, {"region", "US_WEST_2"}};
    auto d = tfplugin::test::NewResourceData(resource, state, state);
    tfplugin::Context ctx;
    ASSERT_TRUE(resource.read(ctx, *d, service.Meta())) << c.name;
    EXPECT_EQ(tfplugin::test::StateOf(*d).Get("num_host"), Value(c.hosts.value_or(5))) << c.name;
  }
}

// The console and the service on one server, each "METHOD path" with a
// reply of its own (an unscripted one answers 500).
class RoutedService {
 public:
  struct Reply {
    int status;
    json body;
  };

  // A route has one reply, given again on each repeat of the call. The map is moved into the
  // handler, so the script is fixed once the server is built.
  explicit RoutedService(std::map<std::string, Reply> replies)
      : server_([replies = std::move(replies)](const httplib::Request& req, httplib::Response& res) {
          if (req.path == kTokenPath) {
            res.set_content(R"({"access_token":"access-1"})", "application/json");
            return;
          }
          // The lookup uses the path without its query, while Calls() reports the target with it.
          // A call with an unexpected query therefore still gets its reply but shows up when the
          // calls are compared.
          const auto it = replies.find(req.method + " " + req.path);
          res.status = it == replies.end() ? 500 : it->second.status;
          res.set_content(it == replies.end() ? R"({"error_messages": ["unscripted"]})" : it->second.body.dump(),
                          "application/json");
        }) {}

  std::any Meta() const { return test::LocalMeta(server_.BaseUrl()); }

  // "METHOD path" of the calls after the token exchanges, in order.
  std::vector<std::string> Calls() const {
    std::vector<std::string> calls;
    for (const auto& r : server_.Requests()) {
      if (r.path != kTokenPath) calls.push_back(r.method + " " + r.target);
    }
    return calls;
  }

 private:
  LocalServer server_;
};

// A read that answers "not found" is checked against the organisation's
// list before the SDDC is forgotten: a single false 404 (a proxy, a replica
// behind) must not drop an SDDC that exists, or the next apply creates a
// second one. Where the list cannot tell, nothing is forgotten.
TEST(SddcReadTest, NotFoundIsConfirmedByTheListBeforeTheSddcIsForgotten) {
  // The list's route is the SDDC's route without its last segment. Replies are found by the exact
  // key, so neither answers for the other.
  constexpr const char* kGet = "GET /qel/api/orgs/org-1/sddcs/sddc-1";
  constexpr const char* kList = "GET /qel/api/orgs/org-1/sddcs";
  const RoutedService::Reply notFound{404, {{"error_messages", {"SDDC sddc-1 not found."}}}};
  json deleted = DeployedSddc();
  deleted["sddc_state"] = "DELETED";
  // Another SDDC in another state: if the read took the list's first entry instead of matching the
  // id, the FAILED state would show.
  json other = DeployedSddc();
  other["id"] = "sddc-2";
  other["sddc_state"] = "FAILED";
  // The error reports the first call's not_found, also where it is the list that failed, such as
  // with a 403.
  const std::string gone = "Error while getting the SDDC with ID sddc-1,com.zandor.plix.std.errors.not_found";
  // Both end in the same lookup but differ when the list lacks the SDDC: a refresh forgets it
  // without an error, an update fails and keeps the id.
  enum class After { Refresh, Update };
  struct Case {
    const char* name;
    After after;
    RoutedService::Reply get;
    std::optional<RoutedService::Reply> list;  // none: the list is not asked
    std::string error;                         // empty: the read succeeds
    // Separate from the next flag, because a failed read keeps the id together with the old
    // attributes.
    bool kept;                                 // the id stays
    bool written;                              // the attributes are those of DeployedSddc()
  };
  const Case cases[] = {
      {"found: the list is not asked", After::Refresh, {200, DeployedSddc()}, std::nullopt, "", true, true},
      {"not listed either: forgotten", After::Refresh, notFound, {{200, json::array({other})}}, "", false, false},
      {"listed: kept, read from the list",
       After::Refresh,
       notFound,
       {{200, json::array({other, DeployedSddc()})}},
       "",
       true,
       true},
      {"listed as DELETED: forgotten", After::Refresh, notFound, {{200, json::array({deleted})}}, "", false, false},
      {"list refused: the refresh fails and forgets nothing",
       After::Refresh,
       notFound,
       {{403, {{"error_messages", {"not allowed"}}}}},
       gone,
       true,
       false},
      {"list unreadable: the refresh fails and forgets nothing",
       After::Refresh,
       notFound,
       {{200, {{"not", "a list"}}}},
       gone,
       true,
       false},
      {"after an update, listed: the update succeeds",
       After::Update,
       notFound,
       {{200, json::array({DeployedSddc()})}},
       "",
       true,
       true},
      {"after an update, not listed: the update fails, the SDDC stays recorded",
       After::Update,
       notFound,
       {{200, json::array()}},
       gone,
       true,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, RoutedService::Reply> replies = {{kGet, c.get}};
    // A row without a list reply leaves the route unscripted, so a list call would get a 500 and
    // also appear in Calls().
    if (c.list) replies.emplace(kList, *c.list);
    RoutedService service(std::move(replies));
    const auto resource = resourceSddc();
    // Prior and planned values are the same, so the update has no change to send and only its
    // closing read is left. DEPLOYING, the old address and 2 hosts all differ from the record, so
    // a written state can be told from a kept one.
    const tfplugin::ValueMap state = {
        {"id", "sddc-1"},        {"sddc_name", "prod"},       {"num_host", 2},
        {"region", "US_WEST_2"}, {"sddc_state", "DEPLOYING"}, {"hqz_url", "https://old/"}};
    auto d = tfplugin::test::NewResourceData(resource, state, state);
    tfplugin::Context ctx;

    const auto result =
        c.after == After::Refresh ? resource.read(ctx, *d, service.Meta()) : resource.update(ctx, *d, service.Meta());

    if (c.error.empty()) {
      EXPECT_TRUE(result) << result.Message();
    } else {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.diagnostics().front().summary, c.error);
    }
    EXPECT_EQ(d->Id(), c.kept ? "sddc-1" : "");
    std::vector<std::string> calls = {kGet};
    if (c.list) calls.push_back(kList);
    EXPECT_EQ(service.Calls(), calls);
    if (!c.kept) continue;
    const auto after = tfplugin::test::StateOf(*d);
    EXPECT_EQ(after.Get("sddc_state"), Value(c.written ? "READY" : "DEPLOYING"));
    EXPECT_EQ(after.Get("hqz_url"), Value(c.written ? "https://hqz.example/" : "https://old/"));
    EXPECT_EQ(after.Get("num_host"), Value(c.written ? 3 : 2));
  }
}

// Labels are matched exactly: a leading blank or a size outside the set gives 0, the same as no
// label. The numbers come to 5001 for each 5TB, so 35TB is 7 * 5001 = 35007.
TEST(SddcRequestTest, StorageCapacityNumbers) {
  const struct {
    const char* label;
    std::int64_t number;
  } cases[] = {{"15TB", 15003}, {"20TB", 20004}, {"35TB", 35007}, {"", 0}, {"  ", 0}, {"10TB", 0}, {" 20TB", 0}};
  for (const auto& c : cases) EXPECT_EQ(storageCapacityNumber(c.label), c.number) << '"' << c.label << '"';
}

// The subnet ids are given in descending order, so sorting them would show. A block whose two
// values are null still yields an entry, with an empty list and an empty account id, so positions
// keep matching the configuration's blocks.
TEST(SddcRequestTest, AccountLinkBlocksKeepTheirOrder) {
  const tfplugin::ValueList blocks = {
      Value::Object(
          {{"customer_subnet_ids", Value(std::vector<std::string>{"s-2", "s-1"})}, {"connected_account_id", "acct-1"}}),
      Value::Object({{"customer_subnet_ids", Value()}, {"connected_account_id", Value()}}),
  };
  const auto configs = expandAccountLinkSddcConfig(blocks);
  ASSERT_EQ(configs.size(), 2u);
  EXPECT_EQ(configs[0].CustomerSubnetIds, (std::vector<std::string>{"s-2", "s-1"}));
  EXPECT_EQ(configs[0].ConnectedAccountId, "acct-1");
  EXPECT_TRUE(configs[1].CustomerSubnetIds.empty());
  EXPECT_EQ(configs[1].ConnectedAccountId, "");  // present, empty
  EXPECT_TRUE(expandAccountLinkSddcConfig({}).empty());
}

}  // namespace
}  // namespace qel
