#include "qel/sddc_find.hpp"

#include "services/qel/orgs/sddcs_client.hpp"

namespace qel {

std::expected<services::model::Sddc, services::client::CallError> getSDDC(
    const plix::protocol::client::ConnectorPtr& connector, const std::string& org, const std::string& id) {
  return services::orgs::NewDefaultSddcsClient(connector).Get(org, id);
}

}  // namespace qel
