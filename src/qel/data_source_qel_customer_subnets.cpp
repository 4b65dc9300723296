/*
 * Asks the service which of the customer's subnets suit an SDDC, and publishes their ids together
 * with the availability zones. The configured arguments are read first and sent in a single
 * request, along with the organisation id from the wrapper. The reply's nested map of VPCs is
 * flattened into one list, which is logged and stored; the data source's id is set last. A failed
 * request therefore stores neither list and sets no id.
 */
#include "qel/data_source_qel_customer_subnets.hpp"

#include <string>
#include <vector>

#include "qel/handler.hpp"
#include "qel/provider_log.hpp"
#include "qel/quote.hpp"
#include "qel/service_error_text.hpp"
#include "services/qel/orgs/account_link/compatible_subnets_client.hpp"

namespace qel {
namespace {

using tfplugin::Schema;
namespace v = tfplugin::validation;

// The schema and the read both address attributes through these constants, so a key renamed here
// changes the name that configurations must use.
constexpr const char* kConnectedAccountIdKey = "connected_account_id";
constexpr const char* kRegionKey = "region";
constexpr const char* kNumHostsKey = "num_hosts";
constexpr const char* kSddcIdKey = "sddc_id";
constexpr const char* kSddcTypeKey = "sddc_type";
constexpr const char* kForceRefreshKey = "force_refresh";
constexpr const char* kInstanceTypeKey = "instance_type";
constexpr const char* kCustomerAvailableZonesKey = "customer_available_zones";
constexpr const char* kVpcMapKey = "vpc_map";
constexpr const char* kIdsKey = "ids";

// Only region must be configured. The non-empty check on sddc_id concerns a value that is written
// out: leaving the argument out is accepted, while an explicit empty string is refused.
// connected_account_id has no such check, so an empty string can reach the read.
tfplugin::SchemaMap customerSubnetsSchema() {
  return {
      {"id",
       tfplugin::String().Computed().Description("The organisation id and the connected account id joined by a hyphen "
                                                 "(<org id>-<connected_account_id>).")},
      {kConnectedAccountIdKey, tfplugin::String().Optional().Description("The linked connected account identifier.")},
      {kRegionKey, tfplugin::String()
                       .Required()
                       .Validate(v::StringIsNotEmpty())
                       .Description("The QEL region of the cloud resources to work in. (e.g. US_WEST_2)")},
      {kNumHostsKey,
       tfplugin::Int().Optional().Description("Only subnets fit for an SDDC of this many hosts (0 or unset: any).")},
      {kSddcIdKey, tfplugin::String()
                       .Optional()
                       .Validate(v::StringIsNotEmpty())
                       .Description("Only subnets fit for linking to this existing SDDC (its id; unset: a new SDDC).")},
      {kSddcTypeKey,
       tfplugin::String().Optional().Description("Only subnets fit for an SDDC of this type (unset: any).")},
      {kForceRefreshKey,
       tfplugin::Bool().Optional().Description(
           "When true, forces the mappings for datacenters to be refreshed for the connected account.")},
      {kInstanceTypeKey, tfplugin::String().Optional().Description("The server instance type to be used.")},
      {kCustomerAvailableZonesKey,
       tfplugin::ListOf(Schema::Type::String).Computed().Description("A list of AWS availability zones.")},
      // Declared for configurations that refer to it; the read never fills it.
      {kVpcMapKey, tfplugin::MapOf(Schema::Type::String).Computed().Description("Always null.")},
      {kIdsKey, tfplugin::ListOf(Schema::Type::String)
                    .Computed()
                    .Description("A list of AWS subnet IDs to create links to in the customer's account.")},
  };
}

// Every subnet of every VPC, compatible or not, VPC by VPC in the map's
// order. A subnet the service sends without an id is left out: it could
// not be linked to.
std::vector<std::string> subnetIdsOf(const services::model::AwsCompatibleSubnets& subnets) {
  // For a first VPC with subnets s1, one without an id, and s2, and a second VPC with s3, the
  // result is s1, s2, s3. Repeated ids are kept, and an empty map gives an empty list.
  std::vector<std::string> ids;
  for (const auto& [vpc, info] : subnets.VpcMap) {
    for (const auto& subnet : info.Subnets) {
      if (subnet.SubnetId) ids.push_back(*subnet.SubnetId);
    }
  }
  return ids;
}

}  // namespace

tfplugin::Resource dataSourceQelCustomerSubnets() {
  tfplugin::Resource r;
  r.schema = customerSubnetsSchema();
  r.read = withConnectorWrapper(dataSourceQelCustomerSubnetsRead);
  return r;
}

// Runs after the wrapper has been looked up by withConnectorWrapper. The filters are copied out of
// the resource data before the request, and nothing is written back until the request has
// succeeded.
tfplugin::Result dataSourceQelCustomerSubnetsRead(tfplugin::Context&, tfplugin::ResourceData& d,
                                                  ConnectorWrapper& wrapper) {
  const std::string& orgId = wrapper.OrgID();
  const std::string connectedAccountId = d.GetString(kConnectedAccountIdKey);
  const std::string sddcId = d.GetString(kSddcIdKey);
  const std::string region = d.GetString(kRegionKey);
  // An unset count reads as 0, which stands for any number of hosts.
  const int64_t numHosts = d.GetInt(kNumHostsKey);
  const std::string sddcType = d.GetString(kSddcTypeKey);
  const bool forceRefresh = d.GetBool(kForceRefreshKey);
  const std::string instanceType = d.GetString(kInstanceTypeKey);

  // Every filter goes to the call as a present value, configured or not:
  // the request leaves empty strings out of the query, false and 0 go out.
  auto client = services::orgs::account_link::NewDefaultCompatibleSubnetsClient(wrapper.Connector());
  // The order of the arguments differs from the order in which they were read above. Five of them
  // are strings, so two swapped ones would still compile and would silently filter by the wrong
  // value.
  auto subnets = client.Get(orgId, connectedAccountId, region, sddcId, forceRefresh, instanceType, sddcType, numHosts);

  // Computed before the failure check so that the log line is written for a failed request too,
  // then with an empty list. The conditional keeps the error case from being dereferenced.
  const std::vector<std::string> ids = subnets ? subnetIdsOf(*subnets) : std::vector<std::string>{};
  providerLog().Debugf("[DEBUG] Subnet IDs are %v\n", ids);
  // From here on subnets holds a reply, which the zones below rely on.
  if (!subnets) {
    return tfplugin::Fail("Error while reading subnets IDs from org " + quoteValue(orgId) + ": " +
                          serviceErrorText(subnets.error()));
  }

  // Each store can fail, and the first failure ends the read with its own result, before the id is
  // set.
  if (auto r = d.Set(kIdsKey, tfplugin::Value(ids)); !r) return r;
  if (auto r = d.Set(kCustomerAvailableZonesKey, tfplugin::Value(subnets->CustomerAvailableZones)); !r) return r;
  // Organisation o1 and account a1 give "o1-a1"; without a connected account the id is "o1-", so
  // it is not empty even then.
  d.SetId(orgId + "-" + connectedAccountId);
  return tfplugin::Ok();
}

}  // namespace qel
