#include "qel/sddc_find.hpp"

#include <algorithm>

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
  const auto it = std::ranges::find(*list, id, &services::model::Sddc::Id);
  if (it == list->end()) return std::nullopt;
  return std::move(*it);
}

}  // namespace qel
