// Reply fields land in the native members they belong to, including the
// irregular names ("s3Bucket", "type", "_self") and the nested records,
// maps, dynamic structures and date-times.

#include <gtest/gtest.h>

#include <chrono>

#include "runtime/bindings/errors_to_error.hpp"
#include "runtime/bindings/type_converter.hpp"
#include "runtime/data/scalar_values.hpp"
#include "services/grixt-qel-aws-integration/model/model.hpp"
#include "services/qel/draas/model/site_recovery.hpp"
#include "services/qel/draas/model/task.hpp"
#include "services/qel/model/model.hpp"
#include "services/support/fixtures.hpp"

namespace qel::services {
namespace {

namespace net = grixt_qel_aws_integration::model;
using namespace std::chrono_literals;

// Decodes the fixture and converts it to R. The caller must pass the binding type that describes
// R, and R needs a default constructor for the failure path.
template <class R>
R Convert(const std::string& fixture, plix::bindings::BindingTypePtr type) {
  plix::bindings::TypeConverter converter(true, "REST");
  auto native = converter.ConvertToNative<R>(testing::DecodeFixture(fixture), type);
  if (!native) {
    // The fatal assertion macros cannot be used in a function that returns a value, so this
    // records the failure and hands back a default R. The calling test goes on running, and its
    // own checks then see empty fields.
    ADD_FAILURE() << fixture << ":" << plix::bindings::PLIXerrorsToError(native.error()).Text();
    return R{};
  }
  return *native;
}

// Builds the expected moment from a calendar day and a time of day in UTC: 2024y / 3 / 11 with 8h
// + 15min + 30s gives 08:15:30 on 11 March 2024.
std::chrono::sys_seconds Utc(std::chrono::year_month_day day, std::chrono::seconds time) {
  return std::chrono::sys_days(day) + time;
}

// Walks one large reply from the outer record down to its deepest lists and maps. Comparing an
// optional member with a plain value fails when the member is empty, so such a line checks both
// presence and content.
TEST(RecordFields, SddcAndItsResourceConfig) {
  const auto sddc = Convert<model::Sddc>("sddc.json", model::SddcBindingType());
  EXPECT_EQ(sddc.Id, "sddc-4c1d");
  EXPECT_EQ(sddc.Version, 7);
  EXPECT_EQ(sddc.UpdatedByUserName, "ops@example.com");
  EXPECT_EQ(sddc.Updated.instant, Utc(2024y / 3 / 11, 8h + 15min + 30s));
  // The offset is kept with the point in time.
  ASSERT_TRUE(sddc.ExpirationDate.has_value());
  // Offset and instant are separate: 22:00 UTC on 28 February is midnight on 1 March at two hours
  // ahead. Applying the offset twice, or dropping it, would break one of these two checks.
  EXPECT_EQ(sddc.ExpirationDate->offset, 120min);
  EXPECT_EQ(sddc.ExpirationDate->instant, Utc(2025y / 2 / 28, 22h));
  EXPECT_EQ(sddc.OneNodeReducedCapacity, true);
  EXPECT_EQ(sddc.SddcAccessState, "ENABLED");

  // The reference below points into the optional inside sddc, so the value must be present first,
  // and sddc must outlive every use of rc.
  ASSERT_TRUE(sddc.ResourceConfig.has_value());
  const model::AwsSddcResourceConfig& rc = *sddc.ResourceConfig;
  EXPECT_EQ(rc.Provider, "AWS");
  EXPECT_EQ(rc.GrixApiPublicEndpointUrl, "https://rp.example.com/sddc-4c1d");
  EXPECT_EQ(rc.MaxNumPublicIp, 8);
  EXPECT_EQ(rc.CustomProperties, (StringMap{{"owner", "ops"}, {"tier", "gold"}}));
  // Sizes are asserted before indexing because operator[] on a vector does not check its range.
  // Where at() is used instead, a missing element throws and the framework reports the exception
  // as a failure.
  ASSERT_EQ(rc.PublicIpPool.size(), 1u);
  EXPECT_EQ(rc.PublicIpPool[0].SnatRuleId, "snat-01");
  ASSERT_TRUE(rc.VpcInfo.has_value());
  EXPECT_EQ(rc.VpcInfo->VifIds, (std::vector<std::string>{"dxvif-1", "dxvif-2"}));
  ASSERT_EQ(rc.VpcInfo->AvailableZones.size(), 1u);
  ASSERT_EQ(rc.VpcInfo->AvailableZones[0].Subnets.size(), 1u);
  // Each level is asserted before the next is entered, from zone to subnet to route table, so a
  // failure names the first level that came out wrong.
  ASSERT_EQ(rc.VpcInfo->AvailableZones[0].Subnets[0].RouteTables.size(), 1u);
  EXPECT_EQ(rc.VpcInfo->AvailableZones[0].Subnets[0].RouteTables[0].RoutetableId, "rtb-az1");
  // This is a map keyed by name, unlike the route table list inside the subnet above, and its
  // entries expose Id rather than RoutetableId.
  EXPECT_EQ(rc.VpcInfo->Routetables.at("edge").Id, "rtb-edge");
  EXPECT_EQ(rc.VpcInfoPeeredAgent->Id, "vpc-peer");
  EXPECT_EQ(rc.KmsVpcEndpoint->NetworkInterfaceIds.size(), 2u);
  EXPECT_EQ(rc.ZbanEncryptionConfig->Port, 5696);
  EXPECT_EQ(rc.AccountLinkSddcConfig.at(0).ConnectedAccountId, "acct-link-1");
  EXPECT_EQ(rc.PopAgentXeniConnection->EniInfo->PrivateIp, "10.2.0.20");
  EXPECT_EQ(rc.GrixtAddons->EnableGrixAdvancedAddon, true);
  EXPECT_EQ(rc.DnsWithManagementVmPrivateIp, false);

  ASSERT_EQ(rc.Clusters.size(), 1u);
  const model::Cluster& cluster = rc.Clusters[0];
  EXPECT_EQ(cluster.ClusterId, "cluster-1");
  EXPECT_EQ(cluster.AwsKmsInfo->AmazonResourceName, "arn:aws:kms:us-east-1:1:key/k");
  // Exact comparison works for this fraction because the value is only parsed and copied, never
  // calculated with, so it rounds the same way as the literal.
  EXPECT_EQ(cluster.ClusterCapacity->CpuCapacityGhz, 165.6);
  EXPECT_EQ(cluster.ClusterCapacity->StorageCapacityGib, 15360);
  ASSERT_EQ(cluster.HyxHostList.size(), 1u);
  EXPECT_EQ(cluster.HyxHostList[0].CustomProperties.at("rack"), "r1");
  EXPECT_EQ(cluster.HyxHostList[0].InternalPublicIpPool.at(0).PublicIp, "198.51.100.4");

  const model::SddcManifest& manifest = *rc.SddcManifest;
  EXPECT_EQ(manifest.VorlBundle->S3Bucket, "vorl-bundles");
  // The native member has a trailing underscore while the reply field is plain "type". The lookup
  // also shows that the region text is kept as the map key.
  EXPECT_EQ(manifest.PopInfo->AmiInfos.at("us-east-1").Type_, "CENTOS");
  EXPECT_EQ(manifest.PopInfo->ServiceInfos.at("agent").Build, "b77");
  EXPECT_EQ(manifest.PopInfo->CreatedAt->instant, Utc(2024y / 2 / 28, 9h));
  EXPECT_EQ(manifest.HyxGrixtAmi->Id, "ami-g");
  EXPECT_EQ(manifest.Metadata->CycleId, "cycle-3");
}

TEST(RecordFields, SddcWithoutResourceConfig) {
  plix::data::DataValuePtr reply = testing::DecodeFixture("sddc.json");
  auto fields = std::dynamic_pointer_cast<plix::data::StructValue>(reply);
  ASSERT_NE(fields, nullptr);
  // The field is removed through a second pointer to the same structure, so reply, which is
  // converted below, loses it too. The cast above yields null if the reply is not a structure,
  // hence the assertion before this line.
  fields->Fields().erase("resource_config");
  plix::bindings::TypeConverter converter(true, "REST");
  auto sddc = converter.ConvertToNative<model::Sddc>(reply, model::SddcBindingType());
  ASSERT_TRUE(sddc.has_value());
  EXPECT_FALSE(sddc->ResourceConfig.has_value());
}

TEST(RecordFields, CoreTask) {
  const auto task = Convert<model::Task>("task.json", model::TaskBindingType());
  EXPECT_EQ(task.Status, "STARTED");
  // The core task converts without this name. The disaster-recovery records differ, as their
  // updated_by_user_name is required.
  EXPECT_FALSE(task.UpdatedByUserName.has_value());
  EXPECT_EQ(task.StartTime->instant, Utc(2024y / 3 / 11, 8h + 5s));
  ASSERT_EQ(task.TaskProgressPhases.size(), 2u);
  EXPECT_EQ(task.TaskProgressPhases[0].ProgressPercent, 40);
  EXPECT_EQ(task.ServiceErrors.at(0).OriginalServiceErrorCode, "CAP-1");
  EXPECT_EQ(task.EstimatedRemainingMinutes, 95);
  // Parameters are held as the service sent them, whatever their fields.
  ASSERT_NE(task.Params, nullptr);
  // The lookup gives an optional, and the empty fallback turns a missing or mistyped parameter
  // into a plain mismatch instead of an exception. The parameter keeps its own spelling,
  // "sddcName", since no record type maps it.
  EXPECT_EQ(task.Params->String("sddcName").value_or(""), "prod-east");
  EXPECT_TRUE(task.Params->Struct("nested").has_value());
}

TEST(RecordFields, OrganizationAndAccountLinks) {
  const auto org = Convert<model::Organization>("organization.json", model::OrganizationBindingType());
  EXPECT_EQ(org.DisplayName, "Example Corp");
  EXPECT_EQ(org.Properties->Values.at("sla"), "premium");

  // This reply is a bare list with no record around it, so the binding type is a list of
  // references and R is the matching vector.
  const auto accounts = Convert<std::vector<model::AwsCustomerConnectedAccount>>(
      "connected_accounts.json", type::List(type::Ref<model::AwsCustomerConnectedAccount>).Build());
  ASSERT_EQ(accounts.size(), 2u);
  EXPECT_EQ(accounts[0].AccountNumber, "123456789012");
  // Two nested maps, first by region and then by zone. Neither level has fixed field names, so
  // both keys must survive exactly as sent.
  EXPECT_EQ(accounts[0].RegionToAzToShadowMapping.at("us-east-1").at("us-east-1b"), "use1-az2");
  EXPECT_EQ(accounts[1].Id, "acct-link-2");
  // The second account has no mapping, which shows as an empty map and not as an empty optional.
  EXPECT_TRUE(accounts[1].RegionToAzToShadowMapping.empty());

  const auto subnets =
      Convert<model::AwsCompatibleSubnets>("compatible_subnets.json", model::AwsCompatibleSubnetsBindingType());
  const model::VpcInfoSubnets& vpc = subnets.VpcMap.at("vpc-cust1");
  ASSERT_EQ(vpc.Subnets.size(), 2u);
  EXPECT_EQ(vpc.Subnets[0].Compatible, true);
  EXPECT_EQ(vpc.Subnets[1].Compatible, false);
  // An optional field without a value stays empty, which a reader can tell apart from an empty
  // text.
  EXPECT_FALSE(vpc.Subnets[1].RegionName.has_value());
}

TEST(RecordFields, DisasterRecoveryRecords) {
  const auto recovery =
      Convert<draas::model::SiteRecovery>("site_recovery.json", draas::model::SiteRecoveryBindingType());
  EXPECT_EQ(recovery.UpdatedByUserName, "ops@example.com");
  EXPECT_EQ(recovery.SiteRecoveryState, "ACTIVATED");
  EXPECT_EQ(recovery.JpqNode->Type_, "JPQ");
  ASSERT_EQ(recovery.WabeNodes.size(), 2u);
  EXPECT_EQ(recovery.WabeNodes[1].State, "DEPLOYING");
  // The node still being deployed has no hostname, so code that reads the nodes must test for one
  // before using it.
  EXPECT_FALSE(recovery.WabeNodes[1].Hostname.has_value());

  // This Task is a different type from the core one used earlier, with its own binding type,
  // although both share the short name.
  const auto task = Convert<draas::model::Task>("draas_task.json", draas::model::TaskBindingType());
  // The disaster-recovery task holds its start time as text, its end time as a date-time.
  EXPECT_EQ(task.StartTime, "2024-04-01T10:00:01.000Z");
  EXPECT_EQ(task.EndTime->instant, Utc(2024y / 4 / 1, 10h + 30min));
  EXPECT_EQ(task.Retries, 1);
  EXPECT_EQ(task.TenantId, "tenant-1");
  EXPECT_EQ(task.Params->String("wabeExtensionKeySuffix").value_or(""), "dr01");
}

TEST(RecordFields, NetworkListResults) {
  const auto ips =
      Convert<net::PublicIpsListResult>("public_ips_list_result.json", net::PublicIpsListResultBindingType());
  // Self is filled from the reply field "_self", one of the names that does not follow the usual
  // pattern.
  EXPECT_EQ(ips.Self->Href, "/cloud-service/api/v1/infra/public-ips");
  EXPECT_EQ(ips.Links.at(0).Rel, "next");
  EXPECT_EQ(ips.Schema, "PublicIpsListResult");
  EXPECT_EQ(ips.SortAscending, true);
  EXPECT_EQ(ips.ResultCount, 2);
  ASSERT_EQ(ips.Results.size(), 2u);
  EXPECT_EQ(ips.Results[0].Ip, "203.0.113.50");
  // Elements of one list may carry different optional fields: this entry converts although it has
  // no id.
  EXPECT_FALSE(ips.Results[1].Id.has_value());

  const auto vpcs =
      Convert<net::LinkedVpcsListResult>("linked_vpcs_list_result.json", net::LinkedVpcsListResultBindingType());
  ASSERT_EQ(vpcs.Results.size(), 1u);
  EXPECT_EQ(vpcs.Results[0].ExternalId, "ext-77");
  EXPECT_EQ(vpcs.Results[0].LinkedVpcSubnets.at(0).AvailabilityZone, "us-east-1a");
}

}  // namespace
}  // namespace qel::services
