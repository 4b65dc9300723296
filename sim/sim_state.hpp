#pragma once
// Everything the simulated service knows: the seeded organisations, accounts
// and subnets, and what clients have created since. Plain data; the server
// guards it with one mutex (see SimContext).
#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sim/sim_time.hpp"

namespace qelsim {

using json = nlohmann::json;

// The records' members are the service's wire names (they are also the
// keys of the saved state), so they keep its snake_case.
// NOLINTBEGIN(readability-identifier-naming)
// The console user every record names as its creator and last updater.
struct SimUser {
  std::string id;
  std::string name;
};

struct Org {
  std::string id;
  std::string name;
  std::string display_name;
  std::string org_type;
  std::string project_state;
  std::map<std::string, std::string> properties;
  SimTime created = 0;
};

struct ConnectedAccount {
  std::string id;
  std::string org_id;
  std::string account_number;
  std::string state;
  std::string provider;  // matched against the "provider" filter, not sent back
  std::string cf_stack_name;
  std::string policy_payer_arn;
  std::string policy_service_arn;
  std::string policy_external_id;
  std::string policy_payer_linked_arn;
  json region_to_az_to_shadow_mapping = json::object();
  SimTime created = 0;
};

struct CustomerSubnet {
  std::string subnet_id;
  std::string cidr_block;
  std::string availability_zone;
  std::string name;
  std::string note;
  bool compatible = true;
};

struct CustomerVpc {
  std::string vpc_id;
  std::string org_id;
  std::string connected_account_id;
  std::string region;  // AWS form, e.g. "us-west-2"
  std::string cidr_block;
  std::string description;
  std::vector<CustomerSubnet> subnets;
};

struct Host {
  std::string id;
  std::string name;
  std::string hostname;
  std::string availability_zone;
  std::string instance_type;
  std::string mac_address;
  std::string state;
};

struct Sddc {
  std::string id;
  std::string org_id;
  std::string name;
  std::string state;  // DEPLOYING, READY, FAILED, DELETING, DELETED
  // What the creation request asked for.
  std::string region;
  std::string provider;
  std::string deployment_type;
  std::string sso_domain;
  std::string vpc_cidr;
  std::string vxlan_subnet;
  std::string host_instance_type;
  std::string sddc_template_id;
  json sddc_type;  // a string, or null when the request had none
  int64_t storage_capacity = 0;
  bool skip_creating_vxlan = true;
  bool delay_account_link = false;
  json account_link_sddc_config = json::array();
  // What the service made of it.
  std::string cluster_id;
  std::string cloud_password;
  std::vector<Host> hosts;
  int64_t next_host_number = 1;
  SimTime created = 0;
  SimTime updated = 0;
  int64_t version = 1;
};

// A long-running operation. `family` is "core" (the qel API's tasks) or
// "draas" (the disaster-recovery API's tasks); each API only sees its own.
struct Task {
  std::string id;
  std::string org_id;
  std::string family;
  std::string task_type;
  std::string resource_id;
  std::string resource_type;
  std::string status;  // STARTED, IN_PROGRESS, FINISHED, FAILED, CANCELED
  std::string error_message;
  SimTime created = 0;
  SimTime updated = 0;
  SimTime end = 0;  // 0 while the task runs
  double duration = 0;
  bool will_fail = false;
  int64_t progress_percent = 0;
  int64_t version = 1;
  json params = json::object();  // what the task applies when it finishes
};

struct RecoveryNode {
  std::string id;
  std::string hostname;
  std::string ip_address;
  std::string vm_moref_id;
  std::string state;
  std::string type;
  std::string suffix;
};

struct SiteRecovery {
  std::string sddc_id;
  std::string org_id;
  std::string state;  // ACTIVATING, ACTIVATED, DEACTIVATING, FAILED
  std::string suffix;
  RecoveryNode jpq_node;
  std::vector<RecoveryNode> wabe_nodes;
  SimTime created = 0;
  SimTime updated = 0;
  int64_t version = 1;
};

struct PublicIp {
  std::string id;
  std::string display_name;
  std::string ip;
};

struct SimState {
  std::vector<std::string> refresh_tokens;
  SimUser user;
  std::map<std::string, Org> orgs;
  std::vector<ConnectedAccount> accounts;
  std::vector<CustomerVpc> vpcs;
  std::map<std::string, Sddc> sddcs;
  std::map<std::string, Task> tasks;
  std::map<std::string, SiteRecovery> site_recoveries;  // keyed by SDDC id
  std::map<std::string, std::map<std::string, PublicIp>> public_ips;  // SDDC id, then IP id
  int64_t next_public_ip = 1;
  double clock_offset = 0;  // seconds added to the wall clock
};

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Host, id, name, hostname, availability_zone, instance_type, mac_address,
                                                state)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Sddc, id, org_id, name, state, region, provider, deployment_type,
                                                sso_domain, vpc_cidr, vxlan_subnet, host_instance_type,
                                                sddc_template_id, sddc_type, storage_capacity, skip_creating_vxlan,
                                                delay_account_link, account_link_sddc_config, cluster_id,
                                                cloud_password, hosts, next_host_number, created, updated, version)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Task, id, org_id, family, task_type, resource_id, resource_type, status,
                                                error_message, created, updated, end, duration, will_fail,
                                                progress_percent, version, params)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RecoveryNode, id, hostname, ip_address, vm_moref_id, state, type,
                                                suffix)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SiteRecovery, sddc_id, org_id, state, suffix, jpq_node, wabe_nodes,
                                                created, updated, version)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(PublicIp, id, display_name, ip)
// NOLINTEND(readability-identifier-naming)

}  // namespace qelsim
