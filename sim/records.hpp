#pragma once
// The service's records in their wire form (JSON with snake-case member
// names), built from the simulator's state. The SDDC record has its own file.
#include <string>
#include <vector>

#include "sim/sim_state.hpp"

namespace qelsim {

// The members every entity record begins with: id, version, creation and
// update times and users.
json entity_header(const std::string& id, SimTime created, SimTime updated, int64_t version, const SimUser& user);

json org_record(const Org& org, const SimUser& user);
json connected_account_record(const ConnectedAccount& account, const SimUser& user);

// The customer's subnets grouped by VPC, with the zones they lie in.
json compatible_subnets_record(const std::vector<const CustomerVpc*>& vpcs);
json aws_subnet_record(const CustomerVpc& vpc, const CustomerSubnet& subnet);

// A task of the qel API ("core") or of the disaster-recovery API ("draas");
// the two families differ in their members.
json core_task_record(const Task& task, const SimUser& user);
json draas_task_record(const Task& task, const SimUser& user);

json site_recovery_record(const SiteRecovery& recovery, const Sddc& sddc, const SimUser& user);
json recovery_node_record(const RecoveryNode& node);

json public_ip_record(const PublicIp& ip);
json public_ips_list_record(const std::vector<PublicIp>& ips);

}  // namespace qelsim
