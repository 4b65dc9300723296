// What the SDDC read writes into a `qel_sddc` state from the service's
// record.
#pragma once

#include <cstdint>
#include <optional>

#include "services/qel/model/sddc.hpp"
#include "tfplugin/resource_data.hpp"

namespace qel {

// The refresh: `sddc_type`, `sddc_state` and, when the record has its
// resource configuration, the URLs and credentials (an absent field as
// an empty value). Nothing else: a running SDDC is never planned for
// replacement because the service spells a configured value its own way.
tfplugin::Result writeSddcRecord(tfplugin::ResourceData& d, const services::model::Sddc& sddc);

// An SDDC the service is still creating.
inline constexpr const char* kSddcDeploying = "DEPLOYING";

// The hosts the SDDC has, for `num_host`: the hosts its record lists (its
// host list, else its clusters' hosts), and 0 while it is still being
// created (no host is in service yet). None when a deployed SDDC's record
// lists no hosts: the state then keeps its count.
std::optional<std::int64_t> sddcHostCount(const services::model::Sddc& sddc);

// Writes `num_host` from sddcHostCount, when it tells one. Reading the count
// back is what keeps an interrupted host change from being sent again: the
// next plan compares the configuration with the hosts the SDDC has.
tfplugin::Result writeSddcHostCount(tfplugin::ResourceData& d, const services::model::Sddc& sddc);

// True for the state an import leaves: the id and nothing else, not even the
// required `sddc_name` that every created SDDC's state holds.
bool isImportedSddcState(const tfplugin::ResourceData& d);

// After an import: the configurable attributes the record tells, each only
// where the state holds no value (name, hosts, region, provider, deployment
// type, SSO domain, VPC CIDR, VXLAN subnet, VXLAN choice, host instance
// type, account links, and the storage capacity when the storage each host
// reports is exactly one of the capacities' numbers). `sddc_template_id` and
// `delay_account_link` are not in the record and stay unset (the last one
// then takes its default).
tfplugin::Result fillImportedSddcAttributes(tfplugin::ResourceData& d, const services::model::Sddc& sddc);

}  // namespace qel
