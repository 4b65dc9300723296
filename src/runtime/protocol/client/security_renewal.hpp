// How a connector gets new credentials when the service refuses the ones it
// holds (an access token that has expired): the owner of the credentials
// hands the connector a renewal, which the connector asks once per refused
// call before it sends that call again.
#pragma once

#include <memory>

#include "runtime/security/security_context.hpp"

namespace plix::protocol::client {

class SecurityRenewal {
 public:
  virtual ~SecurityRenewal() = default;
  // Credentials to use instead of `refused`, which the service has just
  // refused; null when none can be had. Called by any thread, possibly by
  // several at once for the same refused context.
  virtual security::SecurityContextPtr Renew(const security::SecurityContextPtr& refused) const = 0;
};

using SecurityRenewalPtr = std::shared_ptr<const SecurityRenewal>;

}  // namespace plix::protocol::client
