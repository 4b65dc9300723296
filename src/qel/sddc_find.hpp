// The SDDC service's finders: the look-ups that more than one resource or
// data source makes, kept beside them rather than in one of their headers.
#pragma once

#include <expected>
#include <string>

#include "runtime/protocol/client/connector.hpp"
#include "services/client/call_error.hpp"
#include "services/qel/model/sddc.hpp"

namespace qel {

// The SDDC `id` of organisation `org`, through a client built on `connector`.
std::expected<services::model::Sddc, services::client::CallError> getSDDC(
    const plix::protocol::client::ConnectorPtr& connector, const std::string& org, const std::string& id);

}  // namespace qel
