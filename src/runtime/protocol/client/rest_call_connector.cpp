/*
 * Builds a separate connector by copying settings from a shared one; connection metadata is left
 * unset, so the caller must set it before Invoke can succeed.
 */
#include "runtime/protocol/client/rest_call_connector.hpp"

namespace plix::protocol::client {

std::shared_ptr<RestConnector> NewCallConnector(const RestConnector& shared) {
  auto connector = NewRestConnector(shared.Url(), shared.HttpClient());
  connector->SetEnableDefaultContentType(shared.EnableDefaultContentType());
  connector->SetSecurityContext(shared.SecurityContext());
  connector->SetSecurityRenewal(shared.SecurityRenewal());
  // Without one, the new connector makes its own in NewExecutionContext.
  if (const auto& context = shared.ApplicationContext()) {
    connector->SetApplicationContext(core::NewApplicationContext(context->GetAllProperties()));
  }
  return connector;
}

}  // namespace plix::protocol::client
