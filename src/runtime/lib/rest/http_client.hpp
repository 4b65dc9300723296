#pragma once

#include <chrono>
#include <expected>
#include <memory>
#include <string>

#include "runtime/lib/rest/cookie_jar.hpp"
#include "runtime/lib/rest/http_headers.hpp"

namespace plix::rest {

struct HttpRequest {
  std::string method;  // any HTTP token: "GET", "POST", "PATCH", ...
  std::string url;     // absolute http or https URL
  HttpHeaders headers;
  // Sent for every method with its length as Content-Length; an empty body
  // is sent as Content-Length 0 except with GET, HEAD, DELETE, OPTIONS and
  // TRACE, which then carry no body at all.
  std::string body;
};

struct HttpResponse {
  long status = 0;
  HttpHeaders headers;
  std::string body;
};

// Why a request produced no response, told apart by the transport's own
// result codes.
enum class TransportFailure {
  kConnectionRefused,   // the server refused the connection
  kTimedOut,            // connecting (TCP or TLS handshake) took too long
  kCertificateInvalid,  // the server's certificate could not be verified
  kTimeLimitExceeded,   // the client's overall time limit expired before a reply came
  kResponseBody,        // the reply's status came, but reading its body failed
  kInvalidRequest,      // the request could not be built (URL, method, header)
  kOther,               // anything else (name resolution, reset, protocol)
};

struct TransportError {
  TransportFailure kind = TransportFailure::kOther;
  std::string message;  // full text: method, URL and the cause
};

enum class RedirectPolicy {
  kFollow,      // up to 10 redirects; 301/302/303 continue as GET without body
  kDontFollow,  // the redirect response itself is returned
};

struct HttpClientSettings {
  // Overall limit for one request, redirects included; zero means none.
  std::chrono::milliseconds timeout{0};
  // Limit for establishing a connection, TLS handshake included.
  std::chrono::milliseconds connectTimeout{std::chrono::seconds(30)};
  RedirectPolicy redirects = RedirectPolicy::kFollow;
  // Shared cookie store; none when null.
  std::shared_ptr<CookieJar> cookieJar;
  // PEM file of trusted certificate authorities; the system's store when empty.
  std::string caFile;
};

namespace detail {
class CurlHandlePool;
}

// A thread-safe HTTP(S) client: any number of threads may call Do at once.
// Copies share their connection pool. Server certificates are always
// verified; proxies come from the environment (http_proxy, https_proxy,
// no_proxy). Header names are sent in canonical capitalisation.
class HttpClient {
 public:
  explicit HttpClient(HttpClientSettings settings = {});

  std::expected<HttpResponse, TransportError> Do(const HttpRequest& request) const;

  const HttpClientSettings& Settings() const noexcept { return settings_; }

 private:
  HttpClientSettings settings_;
  std::shared_ptr<detail::CurlHandlePool> pool_;
};

// The process-wide client with default settings.
const HttpClient& DefaultHttpClient();

// The text of a failure kind, for log lines and test output.
std::string_view TransportFailureName(TransportFailure kind);

}  // namespace plix::rest
