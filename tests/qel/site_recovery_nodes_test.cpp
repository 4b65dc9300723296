// Which recovery-manager node each resource describes, and the shape of the
// node maps in state.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "qel/site_recovery_node_map.hpp"
#include "qel/wabe_node_match.hpp"

namespace qel {
namespace {

// Table-driven checks of how a node is picked from a list and how a picked node becomes a map.
// Each test builds its rows from literal nodes, calls the function under test once per row and
// compares the result with the row's expected value. The selection tests compare host names
// through HostOf, so a row's outcome depends on the order of its nodes as well as on the suffix.
SiteRecoveryNode Node(std::optional<std::string> host, std::string id = "") {
  SiteRecoveryNode n;
  n.Hostname = std::move(host);
  // Without an explicit id the node takes its host name as Id, and with neither given both stay
  // unset. This reads n.Hostname because host has already been moved from.
  n.Id = id.empty() ? n.Hostname : std::optional<std::string>(id);
  return n;
}

std::string HostOf(const SiteRecoveryNode* node) { return node == nullptr ? "<none>" : node->Hostname.value_or(""); }

TEST(SiteRecoveryWabeNodeTest, SuffixRuleAndFirstMatch) {
  struct Case {
    const char* name;
    std::vector<SiteRecoveryNode> nodes;
    std::string suffix;
    std::string expected;
  };
  // A non-blank suffix may match anywhere in the host: "dr1" is found in the middle of
  // "wabe-dr1.local". With " dr1" the second node is expected; trimming the blank would select the
  // first. An empty or blank suffix switches to the hyphen rule, where ".-x" still qualifies
  // because "-x" remains once the outer dots are gone.
  const Case cases[] = {
      {"suffix found", {Node("wabe-main.local"), Node("wabe-dr1.local")}, "dr1", "wabe-dr1.local"},
      {"first of several wins", {Node("a-dr1.one"), Node("b-dr1.two")}, "dr1", "a-dr1.one"},
      {"suffix as configured, blanks kept", {Node("wabe-dr1.local"), Node("x dr1")}, " dr1", "x dr1"},
      {"suffix not found", {Node("wabe-main.local")}, "dr9", "<none>"},
      {"suffix needs no hyphen", {Node("wabedr1")}, "dr1", "wabedr1"},
      {"empty: first host with a hyphen", {Node("jpqlocal"), Node("wabe-main.local")}, "", "wabe-main.local"},
      {"blank counts as empty", {Node("nohyphen"), Node("a-b")}, " \t", "a-b"},
      {"hyphen only in leading dots is still inside", {Node(".-x")}, "", ".-x"},
      {"dots trimmed, no hyphen left", {Node("..host.."), Node("w-1")}, "", "w-1"},
      {"empty: no host with a hyphen", {Node("wabemain"), Node(std::nullopt, "n-1")}, "", "<none>"},
      {"no nodes", {}, "", "<none>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HostOf(siteRecoveryWabeNode(c.nodes, c.suffix)), c.expected) << c.name;
  }
}

TEST(WabeNodeWithSuffixTest, ContainsAsConfiguredFirstMatchWins) {
  struct Case {
    const char* name;
    std::vector<SiteRecoveryNode> nodes;
    std::string suffix;
    std::string expected;
  };
  // "n2" also occurs in "wabe-n22.two", so list order decides that row. "zz" must yield no node
  // even though "wabe-main.local" has a hyphen.
  const Case cases[] = {
      {"found", {Node("wabe-main.local"), Node("wabe-n2.local")}, "n2", "wabe-n2.local"},
      {"first of several", {Node("wabe-n2.one"), Node("wabe-n22.two")}, "n2", "wabe-n2.one"},
      {"no trimming of the suffix", {Node("wabe-n2.local")}, "n2 ", "<none>"},
      {"no hyphen rule", {Node("wabe-main.local")}, "zz", "<none>"},
      {"node without a host name", {Node(std::nullopt, "id-1"), Node("x-n2")}, "n2", "x-n2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HostOf(wabeNodeWithSuffix(c.nodes, c.suffix)), c.expected) << c.name;
  }
}

TEST(NodeMapTest, SixKeysAlwaysWithTheirHostKey) {
  SiteRecoveryNode full{
      .VmMorefId = "vm-1", .IpAddress = "10.0.0.1", .Hostname = "h-1", .Id = "n-1", .State = "ACTIVE", .Type_ = "WABE"};
  // Only the host name is set, so the other five fields show how unset values are mapped.
  SiteRecoveryNode partial;
  partial.Hostname = "h-2";
  using M = tfplugin::ValueMap;
  struct Case {
    const char* name;
    tfplugin::Value map;
    M expected;
  };
  // The maps are built while this table is initialised, so both nodes must be filled in before it.
  // The host key is "host_name" for wabe and "hostname" for jpq. The jpq row still expects type
  // "WABE", since the type comes from the node and not from the function called.
  const Case cases[] = {
      {"wabe, full", wabeNodeMap(&full),
       M{{"id", "n-1"},
         {"ip_address", "10.0.0.1"},
         {"host_name", "h-1"},
         {"state", "ACTIVE"},
         {"type", "WABE"},
         {"vm_moref_id", "vm-1"}}},
      {"jpq, full", jpqNodeMap(&full),
       M{{"id", "n-1"},
         {"ip_address", "10.0.0.1"},
         {"hostname", "h-1"},
         {"state", "ACTIVE"},
         {"type", "WABE"},
         {"vm_moref_id", "vm-1"}}},
      {"wabe, fields missing", wabeNodeMap(&partial),
       M{{"id", ""}, {"ip_address", ""}, {"host_name", "h-2"}, {"state", ""}, {"type", ""}, {"vm_moref_id", ""}}},
      {"jpq, no node", jpqNodeMap(nullptr),
       M{{"id", ""}, {"ip_address", ""}, {"hostname", ""}, {"state", ""}, {"type", ""}, {"vm_moref_id", ""}}},
  };
  for (const auto& c : cases) {
    // Comparing whole maps makes an absent key differ from one holding an empty string.
    EXPECT_EQ(c.map, tfplugin::Value::Map(c.expected)) << c.name;
  }
}

}  // namespace
}  // namespace qel
