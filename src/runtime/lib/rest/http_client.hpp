#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <memory>
#include <string>

#include "runtime/lib/rest/cookie_jar.hpp"
#include "runtime/lib/rest/http_headers.hpp"
#include "runtime/lib/rest/transient_retry.hpp"

namespace plix::rest {

struct HttpRequest {
  std::string method;  // any HTTP token: "GET", "POST", "PATCH", ...
  std::string url;     // absolute http or https URL
  HttpHeaders headers;
  // Sent for every method with its length as Content-Length; an empty body
  // is sent as Content-Length 0 except with GET, HEAD, DELETE, OPTIONS and
  // TRACE, which then carry no body at all.
  std::string body;
  // The request changes nothing at the server although its method would
  // say it does (a token exchange sent as a POST): a cancellation or the
  // caller's deadline ends it even once it is underway.
  bool changesNothing = false;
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
  kTimeLimitExceeded,   // the overall limit (the client's or the caller's deadline) expired first
  kStalled,             // connected, but nothing came or went for the stall limit
  kCancelled,           // the caller's cancellation ended the call
  kResponseBody,        // the reply's status came, but reading its body failed
  kReplyTooLarge,       // the reply's body is larger than the reply size limit
  kInvalidRequest,      // the request could not be built (URL, method, header)
  kOther,               // anything else (name resolution, reset, protocol)
};

struct TransportError {
  TransportFailure kind = TransportFailure::kOther;
  std::string message;  // full text: method, URL and the cause
  // The URL as the message names it: without user information, query or
  // fragment.
  std::string url;
  // For kTimeLimitExceeded: the caller's deadline came before the client's
  // own overall limit.
  bool callerDeadline = false;
};

enum class RedirectPolicy {
  kFollow,      // up to 10 redirects; 301/302/303 continue as GET without body
  kDontFollow,  // the redirect response itself is returned
  kSameOrigin,  // as kFollow within one origin; a redirect to another one fails
};

// Defaults that no hung peer outlasts, far above what a service whose
// replies come in seconds needs.
inline constexpr std::chrono::milliseconds kDefaultRequestTimeout{std::chrono::seconds(120)};
inline constexpr std::chrono::milliseconds kDefaultConnectTimeout{std::chrono::seconds(30)};
inline constexpr std::chrono::milliseconds kDefaultStallTimeout{std::chrono::seconds(30)};
inline constexpr std::chrono::seconds kDefaultKeepAliveIdle{30};
// Far above the largest reply of the service (a list of SDDCs is some
// hundred kilobytes), low enough that no reply can exhaust memory.
inline constexpr std::size_t kDefaultMaxReplyBytes = 64 * 1024 * 1024;

struct HttpClientSettings {
  // Overall limit for one request, redirects included; zero means none.
  std::chrono::milliseconds timeout{kDefaultRequestTimeout};
  // Limit for establishing a connection, TLS handshake included.
  std::chrono::milliseconds connectTimeout{kDefaultConnectTimeout};
  // Once connected, the longest time without a byte in either direction
  // (whole seconds, rounded up); zero means none.
  std::chrono::milliseconds stallTimeout{kDefaultStallTimeout};
  // TCP keepalive: idle time before the first probe, and between probes.
  std::chrono::seconds keepAliveIdle{kDefaultKeepAliveIdle};
  RedirectPolicy redirects = RedirectPolicy::kFollow;
  // Shared cookie store; none when null.
  std::shared_ptr<CookieJar> cookieJar;
  // The largest reply body accepted (after decompression); a larger one
  // fails the call.
  std::size_t maxReplyBytes = kDefaultMaxReplyBytes;
  // Tries of an idempotent request that meets a transient failure.
  TransientRetrySettings transientRetry;
  // PEM file of trusted certificate authorities; the system's store when empty.
  std::string caFile;
  // Certificate authorities trusted in addition to that store: a PEM file
  // and a list of hashed certificate directories separated by ":" (as in
  // SSL_CERT_FILE and SSL_CERT_DIR); none when empty.
  std::string extraCaFile;
  std::string extraCaDirs;
};

namespace detail {
class CurlHandlePool;
}
struct ExchangeOutcome;

// A thread-safe HTTP(S) client: any number of threads may call Do at once.
// An idempotent request (transient_retry.hpp) that meets a transient
// failure is tried again within the settings' bounds; no other request is
// ever sent twice.
// Copies share their connection pool. A call ends early under the calling
// thread's CallCancellation (call_cancellation.hpp): at once when it is
// cancelled, and by its deadline when that comes before the overall limit;
// a request that changes something (any method but GET, HEAD, OPTIONS and
// TRACE) is held back by them only until it is underway, and then runs to
// its reply or the overall limit. Each call is recorded in the calling
// thread's ScopedExchangeRecord scopes (exchange_record.hpp). Server certificates are always
// verified; proxies come from the environment (http_proxy, https_proxy,
// no_proxy). Header names are sent in canonical capitalisation.
class HttpClient {
 public:
  explicit HttpClient(HttpClientSettings settings = {});

  std::expected<HttpResponse, TransportError> Do(const HttpRequest& request) const;

  const HttpClientSettings& Settings() const noexcept { return settings_; }

 private:
  // Do, telling `outcome` what became of the request (exchange_record.hpp).
  std::expected<HttpResponse, TransportError> Exchange(const HttpRequest& request, ExchangeOutcome& outcome) const;

  HttpClientSettings settings_;
  std::shared_ptr<detail::CurlHandlePool> pool_;
};

// The process-wide client with default settings.
const HttpClient& DefaultHttpClient();

// The text of a failure kind, for log lines and test output.
std::string_view TransportFailureName(TransportFailure kind);

}  // namespace plix::rest
