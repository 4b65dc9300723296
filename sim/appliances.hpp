#pragma once
// The machines an SDDC is made of, as the simulator invents them: hosts and
// recovery-manager / replication nodes, with names and addresses derived
// from the SDDC so that they stay the same across restarts.
#include <string>

#include "sim/sim_state.hpp"

namespace qelsim {

// Two numbers from 1 to 250 derived from the SDDC id, used in its public
// addresses ("34.210.A.B") and host names.
struct SddcNumbers {
  int a;
  int b;
};
SddcNumbers sddc_numbers(const std::string& sddcId);

// "us-west-2" for "US_WEST_2" (the form the API takes) and for "us-west-2".
std::string aws_region_name(const std::string& region);

// The EC2 instance type behind a host instance type ("I3_METAL" → "i3.metal").
std::string ec2_instance_type(const std::string& hostInstanceType);

// Availability zones the SDDC's hosts are spread over.
std::vector<std::string> sddc_zones(const Sddc& sddc);

// A new host numbered after the SDDC's last one.
Host make_host(Sddc& sddc, std::string state);

// Site recovery's nodes: type "JPQ" (replication) or "WABE" (recovery manager).
RecoveryNode make_recovery_node(const Sddc& sddc, const std::string& type, const std::string& suffix, int number,
                                std::string state);

}  // namespace qelsim
