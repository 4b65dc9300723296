/*
 * Looks up one SDDC in two independent ways, by direct read and by scanning the organisation's
 * list, and combines both to decide whether it is gone. The list is fetched only after the direct
 * read answers "not found", so the usual case costs one call.
 */
#include "qel/sddc_find.hpp"

#include <algorithm>

#include "qel/service_errors.hpp"
#include "services/qel/orgs/sddcs_client.hpp"

namespace qel {

std::expected<services::model::Sddc, services::client::CallError> getSDDC(
    const plix::protocol::client::ConnectorPtr& connector, const std::string& org, const std::string& id) {
  return services::orgs::NewDefaultSddcsClient(connector).Get(org, id);
}

std::expected<std::optional<services::model::Sddc>, services::client::CallError> findListedSDDC(
    const plix::protocol::client::ConnectorPtr& connector, const std::string& org, const std::string& id) {
  auto list = services::orgs::NewDefaultSddcsClient(connector).List(org, std::nullopt);
  if (!list) return std::unexpected(std::move(list.error()));
  // The match is on the exact id; an id missing from a list that was read is an empty optional,
  // not an error.
  const auto it = std::ranges::find(*list, id, &services::model::Sddc::Id);
  if (it == list->end()) return std::nullopt;
  return std::move(*it);
}

std::expected<bool, services::client::CallError> sddcConfirmedGone(
    const plix::protocol::client::ConnectorPtr& connector, const std::string& org, const std::string& id) {
  auto sddc = getSDDC(connector, org, id);
  if (sddc) return sddc->SddcState == "DELETED";
  // Other errors go back to the caller as errors, so a failed read never counts as a deletion.
  if (!isNotFound(sddc.error())) return std::unexpected(std::move(sddc.error()));
  auto listed = findListedSDDC(connector, org, id);
  if (!listed) return std::unexpected(std::move(listed.error()));
  return !*listed || (*listed)->SddcState == "DELETED";
}

}  // namespace qel
