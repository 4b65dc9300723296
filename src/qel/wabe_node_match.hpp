// Which of the service's recovery-manager (wabe) nodes a resource describes.
// The service lists the nodes of an SDDC without saying which one a suffix
// made, so both resources recognise a node by its host name, which carries
// the extension key suffix. The first match in the service's order wins.
#pragma once

#include <string>
#include <vector>

#include "services/qel/draas/model/site_recovery.hpp"

namespace qel {

using services::draas::model::SiteRecoveryNode;

// `qel_site_recovery`'s node: with a suffix that is not blank (white space
// at both ends removed), the first node whose host name contains the suffix
// as configured; with a blank one, the first node whose host name, trimmed
// of "." at both ends, contains "-". Null when none matches.
const SiteRecoveryNode* siteRecoveryWabeNode(const std::vector<SiteRecoveryNode>& nodes, const std::string& suffix);

// `qel_wabe_node`'s node: the first node whose host name contains the
// suffix, exactly as configured. Null when none matches.
const SiteRecoveryNode* wabeNodeWithSuffix(const std::vector<SiteRecoveryNode>& nodes, const std::string& suffix);

}  // namespace qel
