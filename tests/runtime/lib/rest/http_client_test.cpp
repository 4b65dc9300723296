/*
 * Checks an HTTP client end to end: a test builds a request, sends it through `Do` to a server on
 * the loopback interface, then looks at the reply or error, at what the server recorded, or at
 * both. Raw capture servers serve where the exact bytes count, `LocalServer` where a handler has
 * to decide the answer, and bare sockets where the peer must refuse, stall or drop the connection.
 * A server is declared before the clients that use it, so it is still running while they send.
 * `Do` reports transport trouble as an error value with a kind and a message, while an HTTP status
 * such as 404 is an ordinary response.
 */
#include "runtime/lib/rest/http_client.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <chrono>
#include <thread>
#include <vector>

#include "runtime/lib/rest/support/local_server.hpp"
#include "runtime/lib/rest/support/raw_capture_server.hpp"

namespace plix::rest {
namespace {

using namespace std::chrono_literals;
using testing::LocalServer;
using testing::SelfSignedCertificate;

// Puts what the server saw into the reply body, separated by single spaces. An empty body still
// leaves the second space, so a bodiless GET of /target is answered with "GET /target " and
// expectations must include that trailing space.
void Echo(const httplib::Request& req, httplib::Response& res) {
  res.status = 200;
  res.set_content(req.method + " " + req.target + " " + req.body, "text/plain");
}

// Both parameters have the same type, so swapped arguments compile without complaint: the overall
// limit comes first, the connect limit second.
HttpClientSettings Limits(std::chrono::milliseconds overall, std::chrono::milliseconds connect) {
  HttpClientSettings settings;
  settings.timeout = overall;
  settings.connectTimeout = connect;
  return settings;
}

// An empty path leaves the client with the system's certificate store.
HttpClientSettings Trusting(std::string caFile) {
  HttpClientSettings settings;
  settings.caFile = std::move(caFile);
  return settings;
}

// Sets no headers, so a header seen by a server in these tests was either set by the test itself
// or added by the client.
HttpRequest Request(std::string method, std::string url, std::string body = {}) {
  HttpRequest request;
  request.method = std::move(method);
  request.url = std::move(url);
  request.body = std::move(body);
  return request;
}

TEST(HttpClientTest, SendsTheBodyWithItsLengthForEveryMethod) {
  testing::RawCaptureServer server;
  const HttpClient client;
  for (const char* method : {"GET", "POST", "PUT", "PATCH", "DELETE"}) {
    SCOPED_TRACE(method);
    auto response = client.Do(Request(method, server.BaseUrl() + "/x", R"({"a":1})"));
    ASSERT_TRUE(response.has_value()) << response.error().message;
    EXPECT_EQ(response->status, 200);
    // `Do` returns once the reply is in, so the last recorded request is the one this iteration
    // sent.
    const std::string raw = server.Requests().back();
    EXPECT_TRUE(raw.starts_with(std::string(method) + " /x HTTP/1.1\r\n")) << raw;
    // The body {"a":1} is 7 bytes long. GET and DELETE must announce it too, although they usually
    // carry no body.
    EXPECT_NE(raw.find("\r\nContent-Length: 7\r\n"), std::string::npos) << raw;
    // Matching the end of the capture shows that the body directly follows the blank line and that
    // nothing, such as chunk framing, surrounds it.
    EXPECT_TRUE(raw.ends_with("\r\n\r\n{\"a\":1}")) << raw;
  }
}

TEST(HttpClientTest, EmptyBodyGoesAsZeroLengthOnlyForMethodsThatCarryOne) {
  testing::RawCaptureServer server;
  const HttpClient client;
  ASSERT_TRUE(client.Do(Request("POST", server.BaseUrl() + "/x")).has_value());
  ASSERT_TRUE(client.Do(Request("GET", server.BaseUrl() + "/x")).has_value());
  // Recorded in the order sent: index 0 is the POST, index 1 the GET.
  const auto requests = server.Requests();
  EXPECT_NE(requests[0].find("\r\nContent-Length: 0\r\n"), std::string::npos) << requests[0];
  // Looks for the bare name, without line breaks or a value, so a Content-Length of any value
  // would fail the GET.
  EXPECT_EQ(requests[1].find("Content-Length"), std::string::npos) << requests[1];
}

TEST(HttpClientTest, HeaderNamesGoInCanonicalCapitalisationAndNoTransportDefaults) {
  testing::RawCaptureServer server;
  HttpRequest request = Request("POST", server.BaseUrl() + "/x", "{}");
  // The names are given in lower and mixed case on purpose. The client has to rewrite them, so
  // X-CUSTOM-thing must arrive as X-Custom-Thing.
  request.headers.Set("content-type", "application/json");
  request.headers.Set("dalo-auth-token", "tok");
  request.headers.Set("plix-ctx-opid", "id-1");
  request.headers.Set("X-CUSTOM-thing", "v");
  request.headers.Set("empty-value", "");
  ASSERT_TRUE(HttpClient().Do(request).has_value());

  const std::string raw = server.Requests().back();
  // The leading line break pins the name to the start of a header line and the trailing one pins
  // the end of the value. The empty value must therefore arrive as "Empty-Value:" with no space
  // after the colon, and must not be dropped.
  for (const char* line : {"\r\nContent-Type: application/json\r\n", "\r\nDalo-Auth-Token: tok\r\n",
                           "\r\nPlix-Ctx-Opid: id-1\r\n", "\r\nX-Custom-Thing: v\r\n", "\r\nEmpty-Value:\r\n"}) {
    EXPECT_NE(raw.find(line), std::string::npos) << line << " in " << raw;
  }
  // The colon matters: "Accept:" does not match the Accept-Encoding header, which the client does
  // send.
  for (const char* absent : {"\r\nAccept:", "\r\nExpect:", "\r\nUser-Agent:"}) {
    EXPECT_EQ(raw.find(absent), std::string::npos) << absent << " in " << raw;
  }
}

// Gzip is the one encoding offered: the service's other encodings cost it
// far more to compress than the transfer saves on a local or nearby link.
TEST(HttpClientTest, OffersGzipAloneAndDecodesAGzipReply) {
  // {"a":1}, gzip-compressed.
  const std::string gzipped(
      "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xab\x56\x4a\x54\xb2\x32\xac\x05\x00\xaf"
      "\xac\x1b\x56\x07\x00\x00\x00",
      27);
  // Content-Length counts the 27 compressed bytes, not the 7 decoded ones. The string above is
  // built with an explicit length because it contains zero bytes; built from the pointer alone it
  // would end after its third byte.
  testing::RawCaptureServer server(
      "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 27\r\n"
      "Connection: close\r\n\r\n" +
      gzipped);
  auto response = HttpClient().Do(Request("GET", server.BaseUrl() + "/x"));
  ASSERT_TRUE(response.has_value()) << response.error().message;
  // The caller gets the decoded text and never has to look at Content-Encoding.
  EXPECT_EQ(response->body, R"({"a":1})");
  const std::string raw = server.Requests().back();
  EXPECT_NE(raw.find("\r\nAccept-Encoding: gzip\r\n"), std::string::npos) << raw;
}

TEST(HttpClientTest, NoContentTypeUnlessTheCallerSetsOne) {
  LocalServer server(Echo);
  // The body looks like form data, the type some transports assume for a POST when none is given.
  ASSERT_TRUE(HttpClient().Do(Request("POST", server.BaseUrl() + "/x", "a=b")).has_value());
  EXPECT_FALSE(server.Requests().back().HasHeaderIgnoringCase("Content-Type"));
}

TEST(HttpClientTest, PathAndQueryArriveAsEncoded) {
  struct Case {
    const char* pathAndQuery;
    const char* target;
  };
  // Existing escapes stay as they are, so %2F does not turn into a path separator and %26 does not
  // split the query. Characters not allowed in a URL are escaped byte by byte, which turns the two
  // UTF-8 bytes of the accented letter into %C3%A9. A percent sign that starts no valid escape
  // becomes %25.
  const Case cases[] = {
      {"/a/b%2Fc?q=a%20b%26c", "/a/b%2Fc?q=a%20b%26c"},
      {"/sddcs/{sddc}", "/sddcs/%7Bsddc%7D"},
      {"/a b/\xC3\xA9", "/a%20b/%C3%A9"},
      {"/pct/100%", "/pct/100%25"},
      // Dot segments are sent as they are, not resolved.
      {"/a/./b/../c", "/a/./b/../c"},
      {"/orgs/o/sddcs/..", "/orgs/o/sddcs/.."},
      {"/x?action=run&k=%5B%22a%22%5D", "/x?action=run&k=%5B%22a%22%5D"},
  };
  LocalServer server(Echo);
  const HttpClient client;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pathAndQuery);
    ASSERT_TRUE(client.Do(Request("GET", server.BaseUrl() + c.pathAndQuery)).has_value());
    // Compares `target`, the text as sent. The decoded `path` would hide the difference between
    // "%2F" and "/".
    EXPECT_EQ(server.Requests().back().target, c.target);
  }
}

TEST(HttpClientTest, ReturnsStatusBodyAndHeadersOfTheReply) {
  LocalServer server([](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_header("X-Reply", "yes");
    res.set_content(R"({"message":"gone"})", "application/json");
  });
  auto response = HttpClient().Do(Request("GET", server.BaseUrl() + "/missing"));
  // A 404 still yields a value: judging the status is left to the caller of `Do`.
  ASSERT_TRUE(response.has_value()) << response.error().message;
  EXPECT_EQ(response->status, 404);
  EXPECT_EQ(response->body, R"({"message":"gone"})");
  // The server sent X-Reply, so this lookup also shows that header names are matched without
  // regard to case.
  EXPECT_EQ(response->headers.Get("x-reply"), "yes");
  EXPECT_EQ(response->headers.Get("Content-Type"), "application/json");
}

TEST(HttpClientTest, RequestsThatCannotBeBuiltFailWithoutBeingSent) {
  LocalServer server(Echo);
  struct Case {
    const char* name;
    HttpRequest request;
  };
  HttpRequest badHeader = Request("GET", server.BaseUrl() + "/x");
  // Written out unchanged, this value would end its header line and start a second header named
  // Injected.
  badHeader.headers.Set("X-Split", "a\r\nInjected: yes");
  HttpRequest badHeaderName = Request("GET", server.BaseUrl() + "/x");
  badHeaderName.headers.Set("Bad Name", "v");
  const Case cases[] = {
      {"method with a space", Request("BAD METHOD", server.BaseUrl() + "/x")},
      {"empty method", Request("", server.BaseUrl() + "/x")},
      {"unparsable URL", Request("GET", "http://[::1/x")},
      {"no scheme", Request("GET", "127.0.0.1/x")},
      {"other scheme", Request("GET", "ftp://127.0.0.1/x")},
      {"header value with a line break", badHeader},
      {"header name with a space", badHeaderName},
  };
  const HttpClient client;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto response = client.Do(c.request);
    ASSERT_FALSE(response.has_value());
    // One failure kind covers the method, URL and header cases alike; the name in the trace tells
    // which case failed.
    EXPECT_EQ(response.error().kind, TransportFailure::kInvalidRequest) << response.error().message;
    EXPECT_FALSE(response.error().message.empty());
  }
  // Checked once after the loop. The method and header cases use this server's own address, so
  // their requests would have had somewhere to go.
  EXPECT_TRUE(server.Requests().empty());
}

TEST(HttpClientTest, RefusedConnectionIsClassifiedAsRefused) {
  // `RefusedPort` binds a socket to learn a port number and closes it again, so nothing is
  // listening there when the client connects.
  const std::string url = "http://127.0.0.1:" + std::to_string(testing::RefusedPort()) + "/x";
  auto response = HttpClient().Do(Request("GET", url));
  ASSERT_FALSE(response.has_value());
  EXPECT_EQ(response.error().kind, TransportFailure::kConnectionRefused) << response.error().message;
  // The message has to name the URL, so that a logged failure shows which endpoint was meant.
  EXPECT_NE(response.error().message.find(url), std::string::npos) << response.error().message;
}

TEST(HttpClientTest, ServerSlowerThanTheTimeLimitExceedsIt) {
  LocalServer server([](const httplib::Request&, httplib::Response& res) {
    std::this_thread::sleep_for(1500ms);
    res.set_content("late", "text/plain");
  });
  // With 30 seconds allowed for connecting, only the 200 ms overall limit can end this request.
  const HttpClient client(Limits(200ms, 30s));
  const auto start = std::chrono::steady_clock::now();
  auto response = client.Do(Request("GET", server.BaseUrl() + "/slow"));
  ASSERT_FALSE(response.has_value());
  EXPECT_EQ(response.error().kind, TransportFailure::kTimeLimitExceeded) << response.error().message;
  // The bound lies below the handler's 1500 ms sleep. A client that waited for the late reply and
  // reported the limit afterwards would fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1400ms);
}

TEST(HttpClientTest, ReplyBrokenOffAfterItsStatusFailsReadingTheBody) {
  // Announces 100 bytes but sends 11 before the connection ends. The status line and headers are
  // complete, yet `Do` must return an error rather than a response with a truncated body.
  testing::RawCaptureServer server("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"partial\":");
  auto response = HttpClient().Do(Request("GET", server.BaseUrl() + "/x"));
  ASSERT_FALSE(response.has_value());
  EXPECT_EQ(response.error().kind, TransportFailure::kResponseBody) << response.error().message;
}

// Answers the first request of its first connection and keeps that
// connection open, then closes it without a reply when the next request
// arrives on it, as a server does that drops an idle connection just as the
// client reuses it. Every later connection gets one answer. An idempotent
// request is sent again on a new connection; the others go on a new one
// from the start.
class DropsReusedConnectionServer {
 public:
  // The thread starts inside the member initialiser and uses `listener_` and `connections_` at
  // once, so `thread_` has to stay the last member declared.
  DropsReusedConnectionServer() : thread_([this] { Serve(); }) {}
  // Shutting the listening socket down makes the blocked `accept` in `Serve` fail, which ends its
  // loop and lets the join finish. The descriptor is closed only later, by the `Listener`
  // destructor, so its number cannot be reused while the thread still needs it.
  ~DropsReusedConnectionServer() {
    ::shutdown(listener_.fd, SHUT_RDWR);
    thread_.join();
  }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(listener_.port); }
  // Read by the test while `Serve` runs on its own thread, hence the atomic. A connection is
  // counted before its reply is sent, so a client holding a reply is already included.
  int Connections() const { return connections_; }

 private:
  // Opens the socket in its constructor, so it is listening and the port is known before the
  // thread starts.
  struct Listener {
    Listener() {
      fd = ::socket(AF_INET, SOCK_STREAM, 0);
      // Zeroed, so the port is 0 and the kernel picks a free one; `getsockname` below reads back
      // which.
      sockaddr_in addr{};
      addr.sin_family = AF_INET;
      addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
      ::listen(fd, 8);
      socklen_t len = sizeof addr;
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
      port = ntohs(addr.sin_port);
    }
    ~Listener() { ::close(fd); }
    int fd = -1;
    int port = 0;
  };

  void Serve() {
    // Serves one connection at a time; others wait in the listen backlog. The loop's step closes
    // the connection just served, which is also how the reused one gets dropped without an answer.
    for (int conn; (conn = ::accept(listener_.fd, nullptr, nullptr)) >= 0; ::close(conn)) {
      // The old value of the counter is compared, so this is true for the very first connection
      // and false from then on.
      const bool first = connections_++ == 0;
      testing::RawCaptureServer::ReadRequest(conn);
      // The first reply leaves out "Connection: close", which in HTTP/1.1 lets the client keep the
      // connection for its next request. Later replies announce the close, so the client does not
      // try to reuse those.
      const std::string reply = first ? "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfirst"
                                      : "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nfresh";
      ::send(conn, reply.data(), reply.size(), MSG_NOSIGNAL);
      // Then closed unanswered; a request that takes a new connection of
      // its own instead (POST, PATCH, DELETE) is accepted next.
      pollfd next{conn, POLLIN, 0};
      // Waits up to 300 ms for a second request on the first connection. A GET arrives here, is
      // read and gets no reply. A POST is already waiting in the backlog on a connection of its
      // own, so it is accepted once this wait is over.
      if (first && ::poll(&next, 1, 300) > 0) testing::RawCaptureServer::ReadRequest(conn);
    }
  }

  Listener listener_;
  std::atomic<int> connections_{0};
  std::thread thread_;
};

TEST(HttpClientTest, RequestOnAConnectionTheServerDroppedIsSentAgainOnANewOne) {
  for (const char* method : {"GET", "POST", "PATCH", "DELETE"}) {
    SCOPED_TRACE(method);
    // A new server and client per method: the drop happens only on a server's first connection,
    // and the client must start with no connection open.
    DropsReusedConnectionServer server;
    const HttpClient client;
    // Always a GET, whatever the method under test: it just leaves an open connection behind for
    // the second request to reuse or avoid.
    auto first = client.Do(Request("GET", server.BaseUrl() + "/a"));
    ASSERT_TRUE(first.has_value()) << first.error().message;
    EXPECT_EQ(first->body, "first");
    auto second = client.Do(Request(method, server.BaseUrl() + "/b", "{}"));
    ASSERT_TRUE(second.has_value()) << second.error().message;
    EXPECT_EQ(second->body, "fresh");
    // Two on either path: a GET tries the old connection and repeats on a second, the other
    // methods open the second straight away.
    EXPECT_EQ(server.Connections(), 2);
  }
}

TEST(HttpClientTest, HandshakeThatNeverCompletesTimesOutConnecting) {
  testing::SilentListener listener;
  // With an overall limit of 0 the connect limit is the one that ends the request. The URL must be
  // https: the kernel completes the TCP connection by itself, so only the TLS handshake is left
  // hanging.
  const HttpClient client(Limits(0ms, 200ms));
  auto response = client.Do(Request("GET", "https://127.0.0.1:" + std::to_string(listener.Port()) + "/x"));
  ASSERT_FALSE(response.has_value());
  EXPECT_EQ(response.error().kind, TransportFailure::kTimedOut) << response.error().message;
}

TEST(HttpClientTest, OverallLimitShorterThanConnectLimitCountsAsTheOverallLimit) {
  testing::SilentListener listener;
  // The request stalls in the same handshake as in the test before, but now 200 ms overall runs
  // out long before the 5 s for connecting. The failure kind follows the limit that expired, not
  // the phase the request was in.
  const HttpClient client(Limits(200ms, 5s));
  auto response = client.Do(Request("GET", "https://127.0.0.1:" + std::to_string(listener.Port()) + "/x"));
  ASSERT_FALSE(response.has_value());
  EXPECT_EQ(response.error().kind, TransportFailure::kTimeLimitExceeded) << response.error().message;
}

TEST(HttpClientTest, CertificatesAreVerified) {
  SelfSignedCertificate certificate;
  // Never used by a server here; it gives a client a CA file that is valid but belongs to someone
  // else.
  SelfSignedCertificate otherAuthority;
  LocalServer server(Echo, &certificate);
  struct Case {
    const char* name;
    std::string caFile;
    std::string url;
    bool trusted;
  };
  // The two trusted cases use the same certificate under both names, so it has to match the IP
  // address as well as localhost.
  const Case cases[] = {
      {"system store does not know the server", "", server.BaseUrl(), false},
      {"another authority", otherAuthority.PemPath(), server.BaseUrl(), false},
      {"trusted by IP address", certificate.PemPath(), server.BaseUrl(), true},
      {"trusted by host name", certificate.PemPath(), server.LocalhostUrl(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpClient client(Trusting(c.caFile));
    auto response = client.Do(Request("GET", c.url + "/x"));
    if (c.trusted) {
      ASSERT_TRUE(response.has_value()) << response.error().message;
      EXPECT_EQ(response->status, 200);
    } else {
      ASSERT_FALSE(response.has_value());
      EXPECT_EQ(response.error().kind, TransportFailure::kCertificateInvalid) << response.error().message;
    }
  }
}

// A directory of one certificate under its subject-hash name, as
// SSL_CERT_DIR expects (what c_rehash lays out).
class HashedCertificateDir {
 public:
  // The process id in the name keeps test processes running at the same time apart. Two objects
  // within one process would share the directory, and the first one destroyed would delete it for
  // both.
  explicit HashedCertificateDir(const SelfSignedCertificate& certificate)
      : path_(std::filesystem::temp_directory_path() / ("plix-test-certs-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
    char name[16];
    // OpenSSL finds a certificate in such a directory by file name: the subject hash as eight hex
    // digits, then a sequence number. A hash of 0x1a2b gives "00001a2b.0", ten characters plus the
    // terminator, which fits the buffer.
    std::snprintf(name, sizeof name, "%08lx.0", X509_subject_name_hash(certificate.Certificate()));
    std::filesystem::copy_file(certificate.PemPath(), path_ / name, std::filesystem::copy_options::overwrite_existing);
  }
  ~HashedCertificateDir() { std::filesystem::remove_all(path_); }
  std::string Path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// Authorities named in addition (SSL_CERT_FILE, SSL_CERT_DIR) are trusted
// on top of the transport's store, here a CA file standing in for the
// system's: both the store's servers and the added ones verify.
TEST(HttpClientTest, AddedAuthoritiesAreTrustedBesidesTheStore) {
  SelfSignedCertificate storeAuthority("store authority");
  SelfSignedCertificate addedAuthority("added authority");
  // Signs neither server, so adding it must not make either of them verify.
  SelfSignedCertificate stranger("stranger");
  LocalServer storeServer(Echo, &storeAuthority);
  LocalServer addedServer(Echo, &addedAuthority);
  HashedCertificateDir dir(addedAuthority);
  struct Case {
    const char* name;
    std::string extraFile;
    std::string extraDirs;
    std::string url;
    bool trusted;
    std::string failure = "";  // in the message of an untrusted case
  };
  // A directory list is separated by colons and an entry that does not exist is passed over. A
  // missing file, in contrast, fails the request even to a server the store already trusts, and
  // the message names the path.
  const Case cases[] = {
      {"added file trusts its server", addedAuthority.PemPath(), "", addedServer.LocalhostUrl(), true},
      {"added file keeps the store", addedAuthority.PemPath(), "", storeServer.LocalhostUrl(), true},
      {"added directory trusts its server", "", "/nonexistent-certs:" + dir.Path(), addedServer.BaseUrl(), true},
      {"added directory keeps the store", "", dir.Path(), storeServer.BaseUrl(), true},
      {"nothing added", "", "", addedServer.BaseUrl(), false},
      {"another authority added", stranger.PemPath(), "", addedServer.BaseUrl(), false},
      {"added file that is missing", "/nonexistent/ca.pem", "", storeServer.BaseUrl(), false,
       "cannot load trusted certificates from \"/nonexistent/ca.pem\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The store authority is the base in each case; what a case adds comes on top of it.
    HttpClientSettings settings = Trusting(storeAuthority.PemPath());
    settings.extraCaFile = c.extraFile;
    settings.extraCaDirs = c.extraDirs;
    auto response = HttpClient(settings).Do(Request("GET", c.url + "/x"));
    if (c.trusted) {
      ASSERT_TRUE(response.has_value()) << response.error().message;
      EXPECT_EQ(response->status, 200);
      continue;
    }
    ASSERT_FALSE(response.has_value());
    // With no expected text the certificate itself must be what was rejected. Otherwise only the
    // message is checked, not the failure kind.
    if (c.failure.empty()) {
      EXPECT_EQ(response.error().kind, TransportFailure::kCertificateInvalid) << response.error().message;
    } else {
      EXPECT_NE(response.error().message.find(c.failure), std::string::npos) << response.error().message;
    }
  }
}

TEST(HttpClientTest, RedirectsFollowTheirStatusRules) {
  LocalServer server([](const httplib::Request& req, httplib::Response& res) {
    if (req.path == "/302") return res.set_redirect("/target", 302);
    if (req.path == "/307") return res.set_redirect("/target", 307);
    Echo(req, res);
  });
  struct Case {
    const char* path;
    RedirectPolicy policy;
    long status;
    const char* body;
  };
  // A 302 turns the POST into a GET and drops the payload, which leaves the trailing space from
  // `Echo`. A 307 repeats method and body unchanged. Without following, the 302 itself is the
  // result.
  const Case cases[] = {
      {"/302", RedirectPolicy::kFollow, 200, "GET /target "},
      {"/307", RedirectPolicy::kFollow, 200, "POST /target payload"},
      {"/302", RedirectPolicy::kDontFollow, 302, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    HttpClientSettings settings;
    settings.redirects = c.policy;
    const HttpClient client(settings);
    auto response = client.Do(Request("POST", server.BaseUrl() + c.path, "payload"));
    ASSERT_TRUE(response.has_value()) << response.error().message;
    EXPECT_EQ(response->status, c.status);
    EXPECT_EQ(response->body, c.body);
  }
}

// Credentials go on only within their origin: another port of the same
// host is another origin, as is another host.
TEST(HttpClientTest, RedirectToAnotherOriginDropsCredentials) {
  // Declared before `origin`, whose handler refers to it, so it is also destroyed after it.
  LocalServer target([](const httplib::Request& req, httplib::Response& res) { Echo(req, res); });
  LocalServer origin([&](const httplib::Request& req, httplib::Response& res) {
    if (req.path == "/same") return res.set_redirect("/target", 307);
    if (req.path == "/port") return res.set_redirect(target.BaseUrl() + "/target", 307);
    // Differs from the request's origin in the host name as well as the port, although both names
    // lead to the same machine.
    if (req.path == "/host") return res.set_redirect(target.LocalhostUrl() + "/target", 307);
    Echo(req, res);
  });
  auto send = [](const std::string& url) {
    HttpRequest r = Request("GET", url);
    r.headers.Set("dalo-auth-token", "access-token");
    r.headers.Set("zandor-api-session-id", "session");
    r.headers.Set("Authorization", "Bearer x");
    r.headers.Set("X-Kept", "kept");
    // A new client per call, so no connection or other state carries over from one redirect to the
    // next.
    auto response = HttpClient().Do(r);
    EXPECT_TRUE(response.has_value()) << url;
  };
  auto has = [](const testing::ReceivedRequest& r, const std::string& name) {
    for (const auto& [key, value] : r.headers) {
      // Both sides are brought to canonical form, so the check does not depend on how the client
      // capitalises names after a redirect.
      if (CanonicalHeaderKey(key) == CanonicalHeaderKey(name)) return true;
    }
    return false;
  };
  send(origin.BaseUrl() + "/same");
  send(origin.BaseUrl() + "/port");
  send(origin.BaseUrl() + "/host");
  // Index 0 is the request for /same and index 1 the one it was redirected to; the /port and /host
  // requests come after them. The path check below guards this order.
  const auto sameOrigin = origin.Requests().at(1);
  ASSERT_EQ(sameOrigin.path, "/target");
  for (const char* name : {"Dalo-Auth-Token", "Zandor-Api-Session-Id", "Authorization", "X-Kept"}) {
    EXPECT_TRUE(has(sameOrigin, name)) << name;
  }
  const auto received = target.Requests();
  // One request each from /port and /host. Without this check the loop below would pass on an
  // empty list.
  ASSERT_EQ(received.size(), 2u);
  for (const auto& r : received) {
    for (const char* name : {"Dalo-Auth-Token", "Zandor-Api-Session-Id", "Authorization"}) {
      EXPECT_FALSE(has(r, name)) << name;
    }
    // An ordinary header survives the change of origin, so credentials are removed selectively
    // rather than all headers being cleared.
    EXPECT_TRUE(has(r, "X-Kept"));
  }
}

TEST(HttpClientTest, EndlessRedirectsStop) {
  LocalServer server([](const httplib::Request&, httplib::Response& res) { res.set_redirect("/again", 302); });
  auto response = HttpClient().Do(Request("GET", server.BaseUrl() + "/again"));
  ASSERT_FALSE(response.has_value());
  EXPECT_EQ(response.error().kind, TransportFailure::kOther);
  // The original request plus ten followed redirects; the eleventh redirect is not followed.
  EXPECT_EQ(server.Requests().size(), 11u);
}

TEST(HttpClientTest, CookieJarKeepsCookiesBetweenRequests) {
  LocalServer server([](const httplib::Request& req, httplib::Response& res) {
    if (req.path == "/login") res.set_header("Set-Cookie", "session=s1; Path=/");
    // Echoes the Cookie header back, so the reply body shows what the client sent. Without cookies
    // it is empty.
    res.set_content(req.get_header_value("Cookie"), "text/plain");
  });
  HttpClientSettings jarSettings;
  jarSettings.cookieJar = std::make_shared<CookieJar>();
  const HttpClient withJar(jarSettings);
  const HttpClient withoutJar;
  // Both clients receive the same Set-Cookie, so the jar is the only difference between them in
  // the requests below.
  for (const HttpClient* client : {&withJar, &withoutJar}) {
    ASSERT_TRUE(client->Do(Request("GET", server.BaseUrl() + "/login")).has_value());
  }
  // Only the name and value go back to the server; the Path attribute stays in the jar.
  EXPECT_EQ(withJar.Do(Request("GET", server.BaseUrl() + "/next"))->body, "session=s1");
  EXPECT_EQ(withoutJar.Do(Request("GET", server.BaseUrl() + "/next"))->body, "");
}

// Requests one after another go over one connection, with a cookie jar
// (whose transfer handles are not kept) as without one.
TEST(HttpClientTest, RequestsOneAfterAnotherReuseTheConnection) {
  std::mutex mutex;
  std::set<int> clientPorts;
  // Connections are told apart by the client's port number: a second connection would add a second
  // port to the set. The last argument allows 100 requests per connection, because with the
  // default of 1 the server would close after each and nothing could be reused.
  LocalServer server(
      [&](const httplib::Request& req, httplib::Response& res) {
        // Handlers run on the server's worker threads, not on the test's.
        const std::lock_guard lock(mutex);
        clientPorts.insert(req.remote_port);
        res.set_content("ok", "text/plain");
      },
      nullptr, 0, 100);
  HttpClientSettings jarSettings;
  jarSettings.cookieJar = std::make_shared<CookieJar>();
  for (const HttpClientSettings& settings : {HttpClientSettings{}, jarSettings}) {
    SCOPED_TRACE(settings.cookieJar ? "with a cookie jar" : "without a cookie jar");
    clientPorts.clear();
    {
      // The inner block destroys the client before its ports are counted, and well before the
      // server stops.
      const HttpClient client(settings);
      for (int i = 0; i < 3; ++i) ASSERT_TRUE(client.Do(Request("GET", server.BaseUrl() + "/x")).has_value());
    }
    EXPECT_EQ(clientPorts.size(), 1u);
  }
  // The loop's copies of the settings are gone by now, so this gives up the test's last reference
  // to the jar.
  jarSettings.cookieJar.reset();  // its connections close before the server stops
}

TEST(HttpClientConcurrencyTest, ConcurrentRequestsEachGetTheirOwnReply) {
  SelfSignedCertificate certificate;
  // One server worker: the server library's TLS code, which the thread
  // checker cannot see into, then never runs on two threads at once, while
  // the client side still makes its requests from many threads.
  LocalServer server(
      [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.path + "|" + req.get_header_value("X-Call") + "|" + req.body, "text/plain");
      },
      &certificate, 1);
  // One client shared by all the threads, which is the point of the test. The server closes each
  // connection after one request, so its single worker is not held up by an idle connection while
  // other threads wait.
  const HttpClient client(Trusting(certificate.PemPath()));
  constexpr int kThreads = 8;
  constexpr int kCallsPerThread = 20;
  std::vector<std::thread> threads;
  // One slot per thread, allocated before the threads start, so the counts need no lock.
  std::vector<int> mismatches(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    // `t` is captured by value because the loop changes it while the threads run; the rest can be
    // references, as the threads are joined before any of it goes away.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kCallsPerThread; ++i) {
        // Unique per call and sent in the path, a header and the body. Call 7 of thread 3 must get
        // back "/call/3-7|3-7|body-3-7", so a mix-up in any of the three parts shows.
        const std::string id = std::to_string(t) + "-" + std::to_string(i);
        HttpRequest request = Request("POST", server.BaseUrl() + "/call/" + id, "body-" + id);
        request.headers.Set("x-call", id);
        auto response = client.Do(request);
        if (!response || response->body != "/call/" + id + "|" + id + "|body-" + id) {
          ++mismatches[t];
          if (!response) ADD_FAILURE() << response.error().message;
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
  // 8 threads with 20 calls each make 160; a lost request or one sent twice would change the
  // total.
  EXPECT_EQ(server.Requests().size(), static_cast<std::size_t>(kThreads * kCallsPerThread));
}

TEST(CanonicalHeaderKeyTest, CapitalisesEachWord) {
  // The first character and each one after a hyphen goes to upper case, the rest to lower. An
  // empty word between two hyphens is kept, and a leading digit counts as the first character, so
  // the "a" in "1a-b" stays small. A name with a space is not a valid header name and comes back
  // unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"content-type", "Content-Type"},
      {"CONTENT-TYPE", "Content-Type"},
      {"dalo-auth-token", "Dalo-Auth-Token"},
      {"plix-ctx-opid", "Plix-Ctx-Opid"},
      {"x--y", "X--Y"},
      {"bad name", "bad name"},
      {"1a-b", "1a-B"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(CanonicalHeaderKey(in), out) << in;
}

}  // namespace
}  // namespace plix::rest
