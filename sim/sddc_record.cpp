/*
 * Builds the JSON record of one SDDC from its stored state, without changing that state. Two
 * numbers taken from the SDDC's id are worked into its host names, public address and AWS-style
 * ids, so none of these has to be stored. The hosts are converted first, then summed up in a
 * cluster record, and both go into the resource configuration, which is finally attached to the
 * common entity header.
 */
#include "sim/sddc_record.hpp"

#include "sim/appliances.hpp"
#include "sim/records.hpp"

namespace qelsim {
namespace {

// Figures for a single host; cluster_record multiplies them by the number of hosts. host_spec
// fills the fields by position, so their order matters.
struct HostSpec {
  int64_t cores;
  int64_t memoryGib;
  int64_t storageGib;
  int64_t ssds;
  double ghzPerCore;
};

// Any type not named here gets the last row. Only R5_METAL takes its storage from the SDDC, and a
// capacity of zero or less falls back to 15003 GiB.
HostSpec host_spec(const Sddc& sddc) {
  if (sddc.host_instance_type == "R5_METAL")
    return {48, 768, sddc.storage_capacity > 0 ? sddc.storage_capacity : 15003, 0, 2.5};
  if (sddc.host_instance_type == "I3EN_METAL") return {48, 768, 45840, 8, 2.5};
  return {36, 512, 10370, 8, 2.3};
}

json host_record(const Host& h) {
  return {{"hyx_id", h.id},
          {"name", h.name},
          {"hostname", h.hostname},
          {"availability_zone", h.availability_zone},
          {"provider", "AWS"},
          {"instance_type", h.instance_type},
          {"mac_address", h.mac_address},
          {"hyx_state", h.state},
          {"custom_properties", json::object()}};
}

// Takes the host list already converted, so the cluster shows the same hosts as the resource
// configuration. Three I3EN_METAL hosts give 144 cores, 2304 GiB of memory, 137520 GiB of storage,
// 24 SSDs, 6 sockets and 360.0 GHz; no hosts give zero totals.
json cluster_record(const Sddc& sddc, const json& hosts) {
  HostSpec spec = host_spec(sddc);
  // The cast keeps the products below in signed arithmetic; size() is unsigned.
  auto n = static_cast<int64_t>(sddc.hosts.size());
  // Whole-number products still go out as doubles (nlohmann writes 82.0).
  double ghz = static_cast<double>(spec.cores * n) * spec.ghzPerCore;
  return {{"cluster_id", sddc.cluster_id},
          {"cluster_name", "Cluster-1"},
          {"cluster_state", sddc.state == "READY" ? "READY" : sddc.state},
          {"host_cpu_cores_count", spec.cores},
          {"hyx_host_list", hosts},
          {"hyx_host_info", {{"instance_type", ec2_instance_type(sddc.host_instance_type)}}},
          {"cluster_capacity",
           {{"total_number_of_cores", spec.cores * n},
            {"memory_capacity_gib", spec.memoryGib * n},
            {"storage_capacity_gib", spec.storageGib * n},
            {"number_of_ssds", spec.ssds * n},
            {"number_of_sockets", 2 * n},
            {"cpu_capacity_ghz", ghz}}}};
}

}  // namespace

// The path starts with a slash, so baseUrl must come without a trailing one.
std::string reverse_proxy_url(const std::string& baseUrl, const Sddc& sddc) {
  return baseUrl + "/grix/reverse-proxy/api/orgs/" + sddc.org_id + "/sddcs/" + sddc.id + "/sks-grixt-manager";
}

json sddc_record(const Sddc& sddc, const SimUser& user, const std::string& baseUrl) {
  auto [a, b] = sddc_numbers(sddc.id);
  std::string dashed = std::to_string(a) + "-" + std::to_string(b);
  std::string domain = "sddc-34-210-" + dashed + ".qel.example";
  std::string publicIp = "34.210." + std::to_string(a) + "." + std::to_string(b);
  // The record's "region" member keeps the stored spelling; this converted name serves the backup
  // bucket and the witness zone.
  std::string region = aws_region_name(sddc.region);

  json hosts = json::array();
  for (const auto& h : sddc.hosts) hosts.push_back(host_record(h));

  json vpcInfo = {{"id", "vpc-qel" + dashed},
                  {"vpc_cidr", sddc.vpc_cidr},
                  {"provider", "AWS"},
                  {"network_type", "SDDC"},
                  {"subnet_id", "subnet-qel" + dashed},
                  {"security_group_id", "sg-qel" + dashed},
                  {"internet_gateway_id", "igw-qel" + dashed},
                  {"route_table_id", "rtb-qel" + dashed},
                  {"vif_ids", json::array()}};

  // Empty lists and objects are spelled json::array() and json::object() because bare braces would
  // become null. Likewise, nlohmann turns a braced list of pairs that start with strings into an
  // object, so lists name their type.
  json rc = {
      {"provider", "AWS"},
      {"region", sddc.region},
      {"sddc_id", sddc.id},
      {"deployment_type", sddc.deployment_type},
      {"availability_zones", sddc_zones(sddc)},
      {"sso_domain", sddc.sso_domain},
      {"vxlan_subnet", sddc.vxlan_subnet},
      {"skip_creating_vxlan", sddc.skip_creating_vxlan},
      {"vpc_info", vpcInfo},
      {"hqz_url", "https://hqz." + domain + "/"},
      {"hqz_public_ip", publicIp},
      {"hqz_management_ip", "10.2.224.4"},
      {"hqz_instance_id", "vm-" + std::to_string(100 + a)},
      {"cloud_username", "cloudadmin@" + sddc.sso_domain},
      {"cloud_password", sddc.cloud_password},
      {"cloud_user_group", "CloudAdminGroup"},
      {"grixt", true},
      {"grix_mgr_url", "https://grix-manager." + domain},
      {"grix_mgr_management_ip", "10.2.224.12"},
      {"grix_controller_ips", json::array({"10.2.224.13", "10.2.224.14", "10.2.224.15"})},
      {"grix_api_public_endpoint_url", reverse_proxy_url(baseUrl, sddc)},
      {"bxq_url", "https://bxq." + domain},
      {"bxq_management_ip", "10.2.224.5"},
      {"mgw_id", "mgw-" + dashed},
      {"cgws", json::array({"cgw-" + dashed})},
      {"management_ds", "datastore-" + std::to_string(a)},
      {"management_rp", "resgroup-" + std::to_string(b)},
      {"mgmt_appliance_network_name", "sddc-mgmt"},
      {"sddc_networks", json::array({"10.2.224.0/23"})},
      {"hyx_host_subnet", "10.2.128.0/23"},
      {"max_num_public_ip", 16},
      {"public_ip_pool", json::array({{{"public_ip", publicIp}, {"name", "hqz-public-ip"}}})},
      {"account_link_sddc_config", sddc.account_link_sddc_config},
      {"backup_restore_bucket", "qel-backup-" + dashed + "-" + region},
      {"custom_properties", json::object()},
      {"dns_with_management_vm_private_ip", false},
      {"grixt_addons", {{"enable_grix_advanced_addon", false}}},
      {"hyx_cluster_id", sddc.cluster_id},
      {"hyx_hosts", hosts},
      {"clusters", json::array({cluster_record(sddc, hosts)})},
  };
  // Added afterwards so that other deployment types lack the member altogether. The zone is the
  // region name plus "c", as in "us-west-2c".
  if (sddc.deployment_type == "MultiAZ") rc["witness_availability_zone"] = region + "c";

  // The header comes first; an assignment below would replace a header member of the same name.
  json r = entity_header(sddc.id, sddc.created, sddc.updated, sddc.version, user);
  r["name"] = sddc.name;
  r["sddc_state"] = sddc.state;
  r["org_id"] = sddc.org_id;
  r["provider"] = sddc.provider;
  // Left out, not sent as null, when the stored value is no string.
  if (sddc.sddc_type.is_string()) r["sddc_type"] = sddc.sddc_type;
  r["one_node_reduced_capacity"] = false;
  r["account_link_state"] = sddc.delay_account_link ? "DELAYED" : "FULLY_ENABLED";
  r["sddc_access_state"] = "ENABLED";
  r["resource_config"] = rc;
  return r;
}

}  // namespace qelsim
