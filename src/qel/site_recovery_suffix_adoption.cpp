/*
 * Decides whether a newly configured suffix already belongs to a node at the service, and words
 * the plan's warning when it does. The planning function screens the diff, then asks
 * suffixAdoptionNode, which looks up the site recovery record and matches its nodes against the
 * planned suffix. The answer has three forms: a host name for an adoption, nothing for a real
 * change, and an error text for a failed look-up.
 */
#include "qel/site_recovery_suffix_adoption.hpp"

#include <string_view>

#include "qel/context_cancellation.hpp"
#include "qel/draas_find.hpp"
#include "qel/provider.hpp"
#include "qel/service_error_text.hpp"
#include "qel/service_errors.hpp"
#include "qel/site_recovery_keys.hpp"
#include "qel/wabe_node_match.hpp"

namespace qel {
namespace {

bool blank(std::string_view s) { return s.find_first_not_of(" \t\n\v\f\r") == std::string_view::npos; }

}  // namespace

std::expected<std::optional<std::string>, std::string> suffixAdoptionNode(ConnectorWrapper& wrapper,
                                                                          const std::string& sddcId,
                                                                          const std::string& prior,
                                                                          const std::string& planned) {
  // These cases are settled without a call to the service. A non-blank prior value is a real
  // change from one suffix to another, and an empty id leaves nothing to look up.
  if (!blank(prior) || blank(planned) || sddcId.empty()) return std::nullopt;
  auto record = getSiteRecovery(wrapper, sddcId);
  if (!record) {
    if (isNotFound(record.error())) return std::nullopt;
    return std::unexpected(serviceErrorText(record.error()));
  }
  const SiteRecoveryNode* node = siteRecoveryWabeNode(record->WabeNodes, planned);
  if (node == nullptr) return std::nullopt;
  // A matching node without a host name still counts as an adoption: the caller tests whether a
  // value is present, not whether it is empty.
  return node->Hostname.value_or("");
}

tfplugin::Result planSuffixAdoption(tfplugin::Context& ctx, const tfplugin::ResourceDiff& diff, const std::any& meta) {
  // A new `sddc_id` replaces the resource: nothing to adopt.
  if (!diff.HasChange(site_recovery_keys::kWabeExtensionKeySuffix) || diff.HasChange(site_recovery_keys::kSddcId))
    return tfplugin::Ok();
  ConnectorWrapper* wrapper = connectorWrapperOf(meta);
  if (wrapper == nullptr) return tfplugin::Ok();
  const auto [prior, planned] = diff.GetChange(site_recovery_keys::kWabeExtensionKeySuffix);
  // A new resource has no id yet; an existing one's id is its SDDC's.
  const std::string sddcId = diff.Get("id").AsString();
  const ScopedContextCancellation cancellation(ctx);
  auto node = suffixAdoptionNode(*wrapper, sddcId, prior.AsString(), planned.AsString());
  // The first test covers a failed look-up and the second a real change; both leave the plan
  // without a warning.
  if (!node || !*node) return tfplugin::Ok();
  return tfplugin::Result().Add(tfplugin::Diagnostic{
      .severity = tfplugin::Diagnostic::Severity::Warning,
      .summary = "The suffix is adopted, not activated",
      .detail = "The state holds no wabe_extension_key_suffix (site recovery was imported by its SDDC id), and "
                "the recovery-manager node " +
                **node + " of SDDC " + sddcId + " matches \"" + planned.AsString() +
                "\": the apply records the suffix in the state and sends nothing to the service; site recovery "
                "stays on.",
      .attributePath = {site_recovery_keys::kWabeExtensionKeySuffix}});
}

}  // namespace qel
