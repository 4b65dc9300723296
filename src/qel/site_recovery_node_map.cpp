/*
 * Builds both node maps with one routine driven by two key tables, whose rows pair a map key with
 * a string field of the node. A new key therefore needs just a row, and the tables can name the
 * same field differently.
 */
#include "qel/site_recovery_node_map.hpp"

#include <optional>
#include <span>
#include <string>

namespace qel {
namespace {

struct NodeKey {
  const char* key;
  std::optional<std::string> SiteRecoveryNode::* field;
};

constexpr NodeKey kWabeNodeKeys[] = {
    {"id", &SiteRecoveryNode::Id},
    {"ip_address", &SiteRecoveryNode::IpAddress},
    {"host_name", &SiteRecoveryNode::Hostname},
    {"state", &SiteRecoveryNode::State},
    {"type", &SiteRecoveryNode::Type_},
    {"vm_moref_id", &SiteRecoveryNode::VmMorefId},
};

constexpr NodeKey kJpqNodeKeys[] = {
    {"vm_moref_id", &SiteRecoveryNode::VmMorefId}, {"id", &SiteRecoveryNode::Id},
    {"hostname", &SiteRecoveryNode::Hostname},     {"type", &SiteRecoveryNode::Type_},
    {"state", &SiteRecoveryNode::State},           {"ip_address", &SiteRecoveryNode::IpAddress},
};

tfplugin::Value nodeMap(const SiteRecoveryNode* node, std::span<const NodeKey> keys) {
  tfplugin::ValueMap entries;
  for (const NodeKey& k : keys) {
    // Null is tested before the member pointer is applied. The entry is written in either case,
    // which is what keeps the set of keys fixed.
    entries[k.key] = node != nullptr ? (node->*k.field).value_or("") : std::string();
  }
  return tfplugin::Value::Map(std::move(entries));
}

}  // namespace

tfplugin::Value wabeNodeMap(const SiteRecoveryNode* node) { return nodeMap(node, kWabeNodeKeys); }

tfplugin::Value jpqNodeMap(const SiteRecoveryNode* node) { return nodeMap(node, kJpqNodeKeys); }

}  // namespace qel
