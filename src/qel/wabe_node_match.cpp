/*
 * Picks a node by a case-sensitive search in its host name. Both lookups hand their own test to
 * one linear search, which stops at the first hit. The pointer returned points into the caller's
 * vector, so it must not outlive those elements.
 */
#include "qel/wabe_node_match.hpp"

#include <algorithm>
#include <string_view>

namespace qel {
namespace {

std::string_view trim(std::string_view s, std::string_view characters) {
  const auto first = s.find_first_not_of(characters);
  if (first == std::string_view::npos) return {};
  // For ".a-b." trimmed of ".", first is 1 and the last kept index is 3, which gives the 3
  // characters "a-b".
  return s.substr(first, s.find_last_not_of(characters) - first + 1);
}

constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

template <class Matches>
const SiteRecoveryNode* firstNode(const std::vector<SiteRecoveryNode>& nodes, Matches matches) {
  // A node without a host name is tested as empty text.
  auto it = std::find_if(nodes.begin(), nodes.end(),
                         [&](const SiteRecoveryNode& n) { return matches(std::string_view(n.Hostname.value_or(""))); });
  return it == nodes.end() ? nullptr : &*it;
}

}  // namespace

const SiteRecoveryNode* siteRecoveryWabeNode(const std::vector<SiteRecoveryNode>& nodes, const std::string& suffix) {
  if (!trim(suffix, kWhiteSpace).empty()) {
    return firstNode(nodes, [&](std::string_view host) { return host.find(suffix) != std::string_view::npos; });
  }
  return firstNode(nodes, [](std::string_view host) { return trim(host, ".").find('-') != std::string_view::npos; });
}

const SiteRecoveryNode* wabeNodeWithSuffix(const std::vector<SiteRecoveryNode>& nodes, const std::string& suffix) {
  return firstNode(nodes, [&](std::string_view host) { return host.find(suffix) != std::string_view::npos; });
}

}  // namespace qel
