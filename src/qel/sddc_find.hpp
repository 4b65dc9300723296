// The SDDC service's finders: the look-ups that more than one resource or
// data source makes, kept beside them rather than in one of their headers.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "runtime/protocol/client/connector.hpp"
#include "services/client/call_error.hpp"
#include "services/qel/model/sddc.hpp"

namespace qel {

// The SDDC `id` of organisation `org`, through a client built on `connector`.
std::expected<services::model::Sddc, services::client::CallError> getSDDC(
    const plix::protocol::client::ConnectorPtr& connector, const std::string& org, const std::string& id);

// The record of SDDC `id` in the list of organisation `org`'s SDDCs, or
// nothing when the list does not hold it: a second look-up, by another
// operation, for an SDDC whose own read answered "not found".
std::expected<std::optional<services::model::Sddc>, services::client::CallError> findListedSDDC(
    const plix::protocol::client::ConnectorPtr& connector, const std::string& org, const std::string& id);

// Whether SDDC `id` is gone for certain: its read answers "not found" and
// the list of SDDCs does not hold it, or either says its state is DELETED.
// Anything else (an SDDC that exists in any other state, a failed look-up)
// is not proof.
std::expected<bool, services::client::CallError> sddcConfirmedGone(
    const plix::protocol::client::ConnectorPtr& connector, const std::string& org, const std::string& id);

}  // namespace qel
