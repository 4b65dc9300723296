// How a recovery node of the disaster-recovery service is reported in state:
// a map of six strings. The two maps of `qel_site_recovery` name the host
// differently ("host_name" in `wabe_node`, "hostname" in `jpq_node`);
// `qel_wabe_node`'s `wabe_instance` has the keys of `wabe_node`.
//
// Every key is always there: a node the service did not send, or a field it
// left out, reads as empty strings, so the map has the same keys whatever
// the service sent and expressions such as `jpq_node["hostname"]` never fail
// on a missing key.
#pragma once

#include "services/qel/draas/model/site_recovery.hpp"
#include "tfplugin/value.hpp"

namespace qel {

using services::draas::model::SiteRecoveryNode;

// "id", "ip_address", "host_name", "state", "type", "vm_moref_id"; null
// node: the six keys with empty values.
tfplugin::Value wabeNodeMap(const SiteRecoveryNode* node);

// "vm_moref_id", "id", "hostname", "type", "state", "ip_address"; null node:
// the six keys with empty values.
tfplugin::Value jpqNodeMap(const SiteRecoveryNode* node);

}  // namespace qel
