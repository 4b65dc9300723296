#pragma once

// A connector for one caller's calls, made from a shared one.

#include <memory>

#include "runtime/protocol/client/rest_connector.hpp"

namespace plix::protocol::client {

// A new connector with the same base URL, HTTP client (and so the same
// connection pool), security context, security renewal and default-content-type flag as
// `shared`, but with connection metadata and an application context of its
// own: calls made through it cannot overwrite what calls through another
// one set. The application context, if `shared` has one, is copied.
std::shared_ptr<RestConnector> NewCallConnector(const RestConnector& shared);

}  // namespace plix::protocol::client
