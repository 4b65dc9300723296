#include "runtime/lib/rest/http_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <thread>

#include "runtime/data/serializers/rest/authentication_headers.hpp"
#include "runtime/lib/rest/call_cancellation.hpp"
#include "runtime/lib/rest/curl_global.hpp"
#include "runtime/lib/rest/curl_handle_pool.hpp"
#include "runtime/lib/rest/exchange_record.hpp"
#include "runtime/lib/rest/extra_trust.hpp"
#include "runtime/lib/rest/transient_retry.hpp"
#include "runtime/lib/rest/url_wire_form.hpp"
#include "runtime/log/logger.hpp"

namespace plix::rest {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kMaxRedirects = 10;

struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// A URL as messages name it: user information, query and fragment left
// out, since they may hold credentials or values that are not the user's
// to read in an error.
std::string UrlForMessages(std::string_view url) {
  const auto cut = url.find_first_of("?#");
  url = url.substr(0, cut);
  const auto scheme = url.find("://");
  if (scheme == std::string_view::npos) return std::string(url);
  const auto hostStart = scheme + 3;
  const auto pathStart = url.find('/', hostStart);
  const std::string_view authority =
      url.substr(hostStart, pathStart == std::string_view::npos ? url.npos : pathStart - hostStart);
  const auto at = authority.rfind('@');
  if (at == std::string_view::npos) return std::string(url);
  return std::string(url.substr(0, hostStart)) + std::string(url.substr(hostStart + at + 1));
}

// A length of time in seconds, as people write it: "120 s", or to a tenth
// when not whole ("0.5 s", "3.2 s").
std::string SecondsText(std::chrono::milliseconds d) {
  const long long ms = d.count();
  if (ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
  const long long tenths = std::max(1LL, (ms + 50) / 100);
  if (tenths % 10 == 0) return std::to_string(tenths / 10) + " s";
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
}

TransportError Failure(TransportFailure kind, const HttpRequest& request, std::string_view url,
                       std::string_view cause) {
  std::string shown = UrlForMessages(url);
  std::string message = request.method + " " + Quoted(shown) + ": " + std::string(cause);
  return {kind, std::move(message), std::move(shown)};
}

bool SendsNoBodyWhenEmpty(std::string_view method) {
  return method == "GET" || method == "HEAD" || method == "DELETE" || method == "OPTIONS" || method == "TRACE";
}

bool ValidHeaderValue(std::string_view value) {
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// Checks the URL with the transport's own parser; returns its origin:
// scheme, host and port (the scheme's default port when none is given).
std::expected<std::string, std::string> ParseHttpUrl(const std::string& url) {
  std::unique_ptr<CURLU, UrlDeleter> handle(curl_url());
  if (!handle) return std::unexpected("out of memory");
  if (CURLUcode rc = curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0); rc != CURLUE_OK) {
    return std::unexpected("parse " + Quoted(url) + ": " + curl_url_strerror(rc));
  }
  auto part = [&handle](CURLUPart which, unsigned flags) {
    char* text = nullptr;
    curl_url_get(handle.get(), which, &text, flags);
    std::string value = text != nullptr ? text : "";
    curl_free(text);
    return value;
  };
  const std::string scheme = part(CURLUPART_SCHEME, 0);
  if (scheme != "http" && scheme != "https") {
    return std::unexpected("unsupported protocol scheme " + Quoted(scheme));
  }
  return scheme + "://" + part(CURLUPART_HOST, 0) + ":" + part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
}

// One hop of a request: what the transport is asked to send.
struct Hop {
  std::string method;
  std::string url;
  const HttpHeaders* headers;
  const std::string* body;
  bool hasBody;
  bool changesNothing = false;  // HttpRequest::changesNothing
  bool freshConnect = false;    // a new connection, not one from the pool
};

struct HopResult {
  CURLcode code = CURLE_OK;
  HttpResponse response;
  std::string errorText;
  std::optional<std::string> redirectUrl;
  bool connected = false;  // the connection (TLS included) was established
  bool reusedConnection = false;
  bool replyTooLarge = false;
  long osErrno = 0;
};

// Whether the transfer has gone past connecting: from here on the request
// is on its way to the server.
bool RequestUnderway(CURL* curl) {
  curl_off_t pretransfer = 0;
  curl_easy_getinfo(curl, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
  return pretransfer > 0;
}

// A request that changes something at the server: the server may act on it
// as soon as it arrives.
bool ChangesServerState(std::string_view method, bool changesNothing) {
  return !changesNothing && method != "GET" && method != "HEAD" && method != "OPTIONS" && method != "TRACE";
}

struct ProgressWatch {
  const CallCancellation* cancellation;
  CURL* curl;
  // Once underway the request runs to its reply or the client's own limit:
  // cut off there, it would leave the caller not knowing whether the
  // server acted (an SDDC created with no one to record it).
  bool finishOnceUnderway;
};

// Called by the transport about once a second while nothing moves, and more
// often while data flows: a nonzero answer aborts the transfer.
int CheckCancellation(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* watch = static_cast<const ProgressWatch*>(data);
  if (!watch->cancellation->Cancelled()) return 0;
  if (watch->finishOnceUnderway && RequestUnderway(watch->curl)) return 0;
  return 1;
}

long WholeSecondsUp(std::chrono::milliseconds d) {
  return static_cast<long>(std::chrono::ceil<std::chrono::seconds>(d).count());
}

// The reply body as it arrives, up to the limit; past it the transfer is
// aborted (a short count makes the transport fail with a write error).
struct BodySink {
  std::string* body;
  std::size_t limit;
  bool overflowed = false;
};

size_t WriteBody(char* data, size_t size, size_t count, void* out) {
  auto* sink = static_cast<BodySink*>(out);
  const std::size_t n = size * count;
  if (n > sink->limit - std::min(sink->limit, sink->body->size())) {
    sink->overflowed = true;
    return 0;
  }
  sink->body->append(data, n);
  return n;
}

size_t WriteHeader(char* data, size_t size, size_t count, void* out) {
  auto* headers = static_cast<HttpHeaders*>(out);
  std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    *headers = HttpHeaders();  // a new response (after an interim 1xx) begins
    return size * count;
  }
  const auto colon = line.find(':');
  if (colon != std::string_view::npos) {
    std::string_view value = line.substr(colon + 1);
    const auto first = value.find_first_not_of(" \t");
    const auto last = value.find_last_not_of(" \t\r\n");
    value = first == std::string_view::npos ? std::string_view() : value.substr(first, last - first + 1);
    headers->Add(line.substr(0, colon), value);
  }
  return size * count;
}

Slist BuildHeaderList(const Hop& hop) {
  curl_slist* list = nullptr;
  auto append = [&list](const std::string& line) {
    if (curl_slist* grown = curl_slist_append(list, line.c_str()); grown != nullptr) list = grown;
  };
  for (const auto& [name, value] : hop.headers->All()) {
    // "Name;" is the transport's way to send a header with an empty value.
    append(value.empty() ? name + ";" : name + ": " + value);
  }
  // Leave out what the transport would add by itself.
  if (!hop.headers->Has("Accept")) append("Accept:");
  if (!hop.headers->Has("Expect")) append("Expect:");
  if (hop.hasBody && !hop.headers->Has("Content-Type")) append("Content-Type:");
  return Slist(list);
}

HopResult PerformHop(CURL* curl, const Hop& hop, const HttpClientSettings& settings,
                     std::optional<Clock::time_point> deadline, const CallCancellation* cancellation) {
  HopResult result;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(curl, CURLOPT_URL, hop.url.c_str());
  // The path goes out as built: the transport would otherwise remove dot
  // segments and send the request to another resource than the one named.
  curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // The transport resends a request on its own when a pooled connection
  // gives no reply; a request that must not go twice takes a new one.
  if (hop.freshConnect || !IsIdempotentMethod(hop.method)) curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!settings.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, settings.caFile.c_str());
  detail::ExtraTrust extraTrust(settings.extraCaFile, settings.extraCaDirs);
  detail::InstallExtraTrust(curl, extraTrust);
  // Gzip alone: a service offered every encoding picks one that costs it
  // many times gzip's CPU per reply, more than the smaller reply saves.
  if (!hop.headers->Has("Accept-Encoding")) curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip");

  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectTimeout.count()));
  if (settings.stallTimeout.count() > 0) {
    // Less than one byte a second over the whole stall limit: nothing moved.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::max(1L, WholeSecondsUp(settings.stallTimeout)));
  }
  if (settings.keepAliveIdle.count() > 0) {
    curl_easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(curl, CURLOPT_TCP_KEEPIDLE, static_cast<long>(settings.keepAliveIdle.count()));
    curl_easy_setopt(curl, CURLOPT_TCP_KEEPINTVL, static_cast<long>(settings.keepAliveIdle.count()));
  }
  const ProgressWatch watch{cancellation, curl, ChangesServerState(hop.method, hop.changesNothing)};
  if (cancellation != nullptr) {
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &CheckCancellation);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<ProgressWatch*>(&watch));
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  }
  if (deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, std::max<long>(1, static_cast<long>(left.count())));
  }

  if (hop.method == "HEAD") {
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  } else if (hop.hasBody) {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(hop.body->size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, hop.body->data());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, hop.method.c_str());
  } else if (hop.method != "GET") {
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, hop.method.c_str());
  }

  Slist headerList = BuildHeaderList(hop);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList.get());
  BodySink sink{&result.response.body, settings.maxReplyBytes};
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  // A reply that announces a larger body fails before any of it is read.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings.maxReplyBytes));
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &WriteHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &result.response.headers);
  if (settings.cookieJar) {
    curl_easy_setopt(curl, CURLOPT_SHARE, settings.cookieJar->ShareHandle());
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");  // enables the cookie engine
  }

  result.code = curl_easy_perform(curl);
  result.errorText = errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(result.code);
  if (result.code == CURLE_ABORTED_BY_CALLBACK) result.errorText = "the call was cancelled before its reply came";
  if (!extraTrust.failure.empty()) result.errorText = extraTrust.failure;
  result.replyTooLarge = sink.overflowed || result.code == CURLE_FILESIZE_EXCEEDED;
  if (result.replyTooLarge) {
    result.errorText =
        "the reply is larger than " + std::to_string(settings.maxReplyBytes) + " bytes (the reply size limit)";
  }
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.response.status);
  curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &result.osErrno);
  curl_off_t pretransfer = 0;
  curl_easy_getinfo(curl, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
  result.connected = pretransfer > 0;
  long newConnections = 0;
  curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &newConnections);
  result.reusedConnection = newConnections == 0;
  char* location = nullptr;
  if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location != nullptr) {
    result.redirectUrl = location;
  }
  // The options point at this frame's buffers; the handle goes back to the
  // pool, which resets it.
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
  return result;
}

TransportFailure Classify(const HopResult& hop, std::optional<Clock::time_point> deadline) {
  if (hop.code == CURLE_ABORTED_BY_CALLBACK) return TransportFailure::kCancelled;
  if (hop.replyTooLarge) return TransportFailure::kReplyTooLarge;
  // Whatever broke off a reply whose status line had come broke its body.
  if (hop.response.status != 0) return TransportFailure::kResponseBody;
  switch (hop.code) {
    case CURLE_COULDNT_CONNECT:
      return hop.osErrno == ECONNREFUSED ? TransportFailure::kConnectionRefused : TransportFailure::kOther;
    case CURLE_OPERATION_TIMEDOUT: {
      // The overall limit when its time has come (the transport's timer,
      // counted in whole milliseconds, may fire a moment early); before
      // that, the connect limit when the connection never came up, else the
      // stall limit, which fires no sooner than a second after the last byte.
      constexpr auto kTimerSlack = std::chrono::milliseconds(100);
      if (deadline && Clock::now() + kTimerSlack >= *deadline) return TransportFailure::kTimeLimitExceeded;
      return hop.connected ? TransportFailure::kStalled : TransportFailure::kTimedOut;
    }
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS: return TransportFailure::kCertificateInvalid;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL: return TransportFailure::kInvalidRequest;
    default: return TransportFailure::kOther;
  }
}

// The connection broke off: reset, closed without a reply, or failed
// while the request was being written.
bool ConnectionBroke(CURLcode code) {
  return code == CURLE_SEND_ERROR || code == CURLE_GOT_NOTHING || code == CURLE_RECV_ERROR;
}

// A pooled connection that the server closed while it was idle fails the
// next request sent on it before any reply came. An idempotent request is
// sent once more on a new connection, as the transport itself does where
// it notices the case; the others never ride a pooled connection.
bool ServerClosedIdleConnection(const Hop& request, const HopResult& hop) {
  if (!IsIdempotentMethod(request.method) || !hop.reusedConnection || hop.response.status != 0) return false;
  return ConnectionBroke(hop.code);
}

bool IsRedirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Credentials stay with the origin (scheme, host and port) they were meant
// for: the standard ones and the service's own access-token and session
// headers.
void DropCredentials(HttpHeaders& headers) {
  for (const char* name :
       {"Authorization", "Www-Authenticate", "Cookie", "Cookie2", kAccessTokenHeader, kSessionIdHeader}) {
    headers.Remove(name);
  }
}

// One try of a request, redirects included.
struct Attempt {
  Attempt(HttpResponse response) : outcome(std::move(response)) {}
  Attempt(TransportError failure, std::string transportText = {}, bool unanswered = false)
      : outcome(std::unexpected(std::move(failure))),
        brokeBecause(std::move(transportText)),
        sentWithoutReply(unanswered) {}

  std::expected<HttpResponse, TransportError> outcome;
  std::string brokeBecause;  // the transport's text when the connection broke off
  bool sentWithoutReply = false;  // the request went out on a connection; no reply came
};

Attempt SendOnce(detail::CurlHandlePool& pool, const HttpClientSettings& settings, const HttpRequest& request,
                 const std::string& url, std::string origin, std::optional<Clock::time_point> deadline,
                 const CallCancellation* cancellation) {
  detail::CurlHandlePool::Lease lease(pool, pool.Acquire());
  // Resetting a handle loses (and leaks) the cookie engine's file list, so
  // handles that used a cookie jar are destroyed rather than reused.
  if (settings.cookieJar) lease.DiscardAfterUse();
  auto* curl = static_cast<CURL*>(lease.get());
  if (curl == nullptr) {
    return Attempt(Failure(TransportFailure::kOther, request, request.url, "cannot create a transfer handle"));
  }

  HttpHeaders headers = request.headers;
  Hop hop{request.method,
          url,
          &headers,
          &request.body,
          !request.body.empty() || !SendsNoBodyWhenEmpty(request.method),
          request.changesNothing};
  const std::string emptyBody;
  for (int redirects = 0;; ++redirects) {
    // Each further hop starts from default options; the first one has them
    // from the pool.
    if (redirects > 0) curl_easy_reset(curl);
    HopResult result = PerformHop(curl, hop, settings, deadline, cancellation);
    if (result.code != CURLE_OK && ServerClosedIdleConnection(hop, result)) {
      curl_easy_reset(curl);
      hop.freshConnect = true;
      result = PerformHop(curl, hop, settings, deadline, cancellation);
    }
    hop.freshConnect = false;
    if (result.code != CURLE_OK) {
      const TransportFailure kind = Classify(result, deadline);
      if (kind == TransportFailure::kStalled) {
        result.errorText = "nothing came or went for " + std::to_string(WholeSecondsUp(settings.stallTimeout)) +
                           " s (the stall limit)";
      } else if (kind == TransportFailure::kConnectionRefused) {
        result.errorText = "connection refused";
      } else if (kind == TransportFailure::kTimedOut) {
        result.errorText =
            "timed out after " + SecondsText(settings.connectTimeout) + " without a connection (the connect limit)";
      }
      return Attempt(Failure(kind, request, hop.url, result.errorText),
                     ConnectionBroke(result.code) ? result.errorText : std::string(),
                     result.connected && result.response.status == 0);
    }
    if (settings.redirects == RedirectPolicy::kDontFollow || !IsRedirect(result.response.status) ||
        !result.redirectUrl) {
      return Attempt(std::move(result.response));
    }
    if (redirects == kMaxRedirects) {
      return Attempt(Failure(TransportFailure::kOther, request, *result.redirectUrl,
                             "stopped after " + std::to_string(kMaxRedirects) + " redirects"));
    }
    auto nextOrigin = ParseHttpUrl(*result.redirectUrl);
    if (!nextOrigin) return Attempt(Failure(TransportFailure::kOther, request, hop.url, nextOrigin.error()));
    if (*nextOrigin != origin) {
      if (settings.redirects == RedirectPolicy::kSameOrigin) {
        return Attempt(Failure(TransportFailure::kOther, request, hop.url,
                               "refused to follow a redirect to another origin (" + *nextOrigin + ")"));
      }
      DropCredentials(headers);
    }
    const long status = result.response.status;
    if ((status == 301 || status == 302 || status == 303) && hop.method != "HEAD") {
      // The redirected request asks for the new place with GET and no body.
      hop.method = "GET";
      hop.body = &emptyBody;
      hop.hasBody = false;
    }
    hop.url = *result.redirectUrl;
    origin = *std::move(nextOrigin);
  }
}

// What made a try worth repeating, for the log line; empty when it was not.
std::string TransientCause(const HttpRequest& request, const Attempt& attempt) {
  if (!IsIdempotentMethod(request.method)) return {};
  if (attempt.outcome) {
    return IsTransientStatus(attempt.outcome->status) ? "status " + std::to_string(attempt.outcome->status) : "";
  }
  return attempt.brokeBecause;
}

}  // namespace

HttpClient::HttpClient(HttpClientSettings settings)
    : settings_(std::move(settings)), pool_(std::make_shared<detail::CurlHandlePool>()) {
  EnsureCurlGlobalInit();
}

std::expected<HttpResponse, TransportError> HttpClient::Do(const HttpRequest& request) const {
  ExchangeOutcome outcome;
  outcome.method = request.method;
  auto done = Exchange(request, outcome);
  if (done) {
    outcome.status = done->status;
  } else {
    outcome.failure = done.error().kind;
  }
  ScopedExchangeRecord::Record(outcome);
  return done;
}

std::expected<HttpResponse, TransportError> HttpClient::Exchange(const HttpRequest& request,
                                                                 ExchangeOutcome& outcome) const {
  if (!IsHttpToken(request.method)) {
    return std::unexpected(
        Failure(TransportFailure::kInvalidRequest, request, request.url, "invalid method " + Quoted(request.method)));
  }
  for (const auto& [name, value] : request.headers.All()) {
    if (!IsHttpToken(name)) {
      return std::unexpected(Failure(TransportFailure::kInvalidRequest, request, request.url,
                                     "invalid header field name " + Quoted(name)));
    }
    if (!ValidHeaderValue(value)) {
      return std::unexpected(Failure(TransportFailure::kInvalidRequest, request, request.url,
                                     "invalid header field value for " + Quoted(name)));
    }
  }
  std::string url = UrlWireForm(request.url);
  auto origin = ParseHttpUrl(url);
  if (!origin) return std::unexpected(Failure(TransportFailure::kInvalidRequest, request, request.url, origin.error()));

  const CallCancellation* cancellation = CurrentCallCancellation();
  const auto start = Clock::now();
  std::optional<Clock::time_point> deadline;
  if (settings_.timeout.count() > 0) deadline = start + settings_.timeout;
  if (cancellation != nullptr) {
    if (cancellation->Cancelled()) {
      return std::unexpected(
          Failure(TransportFailure::kCancelled, request, request.url, "the call was cancelled before it was sent"));
    }
    const std::optional<Clock::time_point> callerDeadline = cancellation->Deadline();
    if (callerDeadline && *callerDeadline <= Clock::now()) {
      TransportError late = Failure(TransportFailure::kTimeLimitExceeded, request, request.url,
                                    "timed out before it was sent: the caller's deadline had passed");
      late.callerDeadline = true;
      return std::unexpected(std::move(late));
    }
    // A request that changes something runs to its reply or the client's
    // own limit once sent; the caller's deadline only keeps it from starting.
    if (callerDeadline && !ChangesServerState(request.method, request.changesNothing) &&
        (!deadline || *callerDeadline < *deadline)) {
      deadline = callerDeadline;
    }
  }
  // Which limit a time-out met: the client's own overall limit, or the
  // caller's deadline when that came first.
  const bool deadlineIsCallers = deadline && (settings_.timeout.count() <= 0 || *deadline < start + settings_.timeout);
  auto sayWhichLimit = [&](std::expected<HttpResponse, TransportError> result) {
    if (result || result.error().kind != TransportFailure::kTimeLimitExceeded) return result;
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - start);
    TransportError& error = result.error();
    const std::string shownUrl = error.url;
    error = Failure(
        TransportFailure::kTimeLimitExceeded, request, shownUrl,
        deadlineIsCallers
            ? "timed out after " + SecondsText(waited) + " without a reply (the caller's deadline)"
            : "timed out after " + SecondsText(settings_.timeout) + " without a reply (the request time limit)");
    error.callerDeadline = deadlineIsCallers;
    return result;
  };

  const TransientRetrySettings& retry = settings_.transientRetry;
  for (int attempt = 1;; ++attempt) {
    Attempt sent = SendOnce(*pool_, settings_, request, url, *origin, deadline, cancellation);
    outcome.requestSent = outcome.requestSent || sent.sentWithoutReply || sent.outcome.has_value();
    outcome.connectionBroke = !sent.brokeBecause.empty();
    const std::string cause = TransientCause(request, sent);
    if (cause.empty() || attempt >= retry.maxAttempts) return sayWhichLimit(std::move(sent.outcome));
    std::chrono::milliseconds pause = BackoffBefore(attempt + 1, retry);
    if (sent.outcome) {
      if (auto asked = RetryAfter(sent.outcome->headers, std::chrono::system_clock::now())) pause = *asked;
    }
    // Waiting past the budget or the deadline would only postpone the answer.
    const auto resumeAt = Clock::now() + pause;
    if (resumeAt > start + retry.budget || (deadline && resumeAt >= *deadline)) {
      return sayWhichLimit(std::move(sent.outcome));
    }
    log::RuntimeLogger().Infof("%s %q: %s; trying again in %d ms (try %d of %d)", request.method, url, cause,
                               static_cast<long long>(pause.count()), attempt + 1, retry.maxAttempts);
    const bool cancelled =
        cancellation != nullptr ? !cancellation->PauseFor(pause) : (std::this_thread::sleep_for(pause), false);
    if (cancelled) {
      return std::unexpected(Failure(TransportFailure::kCancelled, request, request.url,
                                     "the call was cancelled while waiting to try again after " + cause));
    }
  }
}

const HttpClient& DefaultHttpClient() {
  static const HttpClient client;
  return client;
}

std::string_view TransportFailureName(TransportFailure kind) {
  switch (kind) {
    case TransportFailure::kConnectionRefused: return "connection refused";
    case TransportFailure::kTimedOut: return "timed out";
    case TransportFailure::kCertificateInvalid: return "certificate invalid";
    case TransportFailure::kTimeLimitExceeded: return "time limit exceeded";
    case TransportFailure::kStalled: return "stalled";
    case TransportFailure::kCancelled: return "cancelled";
    case TransportFailure::kResponseBody: return "response body";
    case TransportFailure::kReplyTooLarge: return "reply too large";
    case TransportFailure::kInvalidRequest: return "invalid request";
    case TransportFailure::kOther: return "other";
  }
  return "other";
}

}  // namespace plix::rest
