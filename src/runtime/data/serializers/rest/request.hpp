#pragma once

// A serialized request: the path and query relative to the connector's base
// URL, the request headers and the JSON body.

#include <string>

#include "runtime/data/serializers/rest/authentication_headers.hpp"

namespace plix::rest {

class Request {
 public:
  const std::string& URLPath() const { return urlPath_; }
  void SetURLPath(std::string urlPath) { urlPath_ = std::move(urlPath); }

  // Header parameters and authentication headers, by the names this layer
  // writes them; the HTTP layer sends them in canonical capitalisation.
  const HeaderMap& InputHeaders() const { return inputHeaders_; }
  // Copies every given entry in, replacing one of the same name; removes
  // nothing.
  void SetInputHeaders(const HeaderMap& headers) {
    for (const auto& [name, value] : headers) inputHeaders_.insert_or_assign(name, value);
  }

  // Always JSON; "{}" when no field goes into the body.
  const std::string& RequestBody() const { return requestBody_; }
  void SetRequestBody(std::string body) { requestBody_ = std::move(body); }

 private:
  std::string urlPath_;
  HeaderMap inputHeaders_;
  std::string requestBody_;
};

}  // namespace plix::rest
