/*
 * Creates connectors under shared ownership, which GetApiProvider needs, and turns on the default
 * content type, off in a bare RestConnector.
 */
#include "runtime/protocol/client/rest_connector.hpp"

namespace plix::protocol::client {

std::shared_ptr<RestConnector> NewRestConnector(std::string url, rest::HttpClient httpClient) {
  auto connector = std::make_shared<RestConnector>(std::move(url), std::move(httpClient));
  connector->SetEnableDefaultContentType(true);
  return connector;
}

}  // namespace plix::protocol::client
