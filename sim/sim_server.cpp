#include "sim/sim_server.hpp"

#include <chrono>
#include <fstream>

#include "sim/http_replies.hpp"
#include "sim/routes.hpp"
#include "sim/state_file.hpp"
#include "sim/tls_certificate.hpp"
#include "sim/utf8.hpp"

namespace qelsim {
namespace {

bool is_admin(const httplib::Request& req) { return req.path.starts_with(kAdminPrefix); }

// Far above any request of the API (a few kilobytes), far below what would
// strain the machine.
constexpr size_t kMaxRequestBodyBytes = 16 * 1024 * 1024;

// The decoded path and query parameters end up in replies, the state and the
// request log, all JSON.
bool request_text_is_utf8(const httplib::Request& req) {
  if (!valid_utf8(req.path)) return false;
  for (const auto& [name, value] : req.params)
    if (!valid_utf8(name) || !valid_utf8(value)) return false;
  return true;
}

bool is_ip_literal(const std::string& host) {
  return host.find(':') != std::string::npos || host.find_first_not_of("0123456789.") == std::string::npos;
}

// Where clients reach a server bound to `host`.
std::string client_host(const std::string& host) {
  if (host.empty() || host == "0.0.0.0") return "127.0.0.1";
  if (host == "::") return "[::1]";
  if (host.find(':') != std::string::npos) return "[" + host + "]";
  return host;
}

// Like the library's default but without SO_REUSEPORT, which would let a
// second simulator share a port that is already in use.
void socket_options(socket_t sock) {
  int yes = 1;
  setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

std::expected<std::unique_ptr<httplib::Server>, std::string> make_http_server(const ServerOptions& options) {
  if (!options.tls) return std::make_unique<httplib::Server>();
  std::vector<std::string> names = {"localhost"};
  std::vector<std::string> ips = {"127.0.0.1", "::1"};
  if (!options.host.empty() && options.host != "0.0.0.0" && options.host != "::" && options.host != "localhost" &&
      options.host != "127.0.0.1")
    (is_ip_literal(options.host) ? ips : names).push_back(options.host);
  auto identity = make_self_signed_certificate(names, ips);
  if (!identity) return std::unexpected(identity.error());
  if (!options.certOut.empty()) {
    std::ofstream out(options.certOut, std::ios::out | std::ios::trunc);
    out << identity->certificatePem;
    if (!out.flush()) return std::unexpected("cannot write the certificate to " + options.certOut);
  }
  // The server takes its own references to the certificate and key.
  auto server = std::make_unique<httplib::SSLServer>(identity->certificate.get(), identity->key.get());
  if (!server->is_valid()) return std::unexpected(std::string("cannot set up TLS"));
  return server;
}

std::string token_problem(TokenCheck check) {
  switch (check) {
    case TokenCheck::missing: return "The request has no access token (header dalo-auth-token).";
    case TokenCheck::unknown: return "The access token is not valid.";
    case TokenCheck::expired: return "The access token has expired.";
    case TokenCheck::valid: break;
  }
  return {};
}

}  // namespace

std::expected<std::unique_ptr<SimServer>, std::string> SimServer::start(const ServerOptions& options,
                                                                        SimState initial) {
  std::unique_ptr<SimServer> sim(new SimServer());
  auto http = make_http_server(options);
  if (!http) return std::unexpected(http.error());
  sim->http_ = std::move(*http);
  if (!sim->log_.open(options.requestLog)) return std::unexpected("cannot write the request log " + options.requestLog);

  sim->ctx_.state = std::move(initial);
  sim->ctx_.faults = options.faults;
  sim->ctx_.taskSeconds = options.taskSeconds;
  sim->ctx_.stateFile = options.stateFile;

  httplib::Server& server = *sim->http_;
  server.set_socket_options(socket_options);
  server.set_tcp_nodelay(true);
  server.set_payload_max_length(kMaxRequestBodyBytes);
  sim->install_request_pipeline();
  add_console_routes(server, sim->ctx_);
  add_org_routes(server, sim->ctx_);
  add_account_link_routes(server, sim->ctx_);
  add_sddc_routes(server, sim->ctx_);
  add_task_routes(server, sim->ctx_);
  add_draas_routes(server, sim->ctx_);
  add_network_routes(server, sim->ctx_);
  add_admin_routes(server, sim->ctx_);

  int port = options.port == 0 ? server.bind_to_any_port(options.host)
                               : (server.bind_to_port(options.host, options.port) ? options.port : -1);
  if (port < 0)
    return std::unexpected("cannot listen on " + options.host + ":" + std::to_string(options.port) +
                           " (in use, or not an address of this machine)");
  sim->port_ = port;
  sim->ctx_.baseUrl =
      std::string(options.tls ? "https" : "http") + "://" + client_host(options.host) + ":" + std::to_string(port);
  // The socket listens from here on; connections queue until the loop runs.
  sim->listener_ = std::thread([server = sim->http_.get()] { server->listen_after_bind(); });
  // stop() is a no-op until the accept loop runs, so a server stopped right
  // after starting would never end: wait for the loop.
  for (int i = 0; i < 5000 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (!server.is_running()) return std::unexpected(std::string("the server did not start"));
  return sim;
}

namespace {

// A request answered before routing still has its body on the connection;
// read as the start of the next request it would turn that into garbage.
// The connection ends with the answer instead.
void close_if_body_unread(const httplib::Request& req, httplib::Response& res) {
  const std::string length = req.get_header_value("Content-Length");
  if (!length.empty() && length != "0") res.set_header("Connection", "close");
}

}  // namespace

void SimServer::install_request_pipeline() {
  httplib::Server& server = *http_;
  server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    // A request with neither Content-Length nor Transfer-Encoding has no
    // body (HTTP/1.1); cpp-httplib would read one until the client closes
    // the connection, then answer 400. "curl -X POST" sends such requests.
    // The request object is the server's own, not const.
    if (!req.has_header("Content-Length") && !req.has_header("Transfer-Encoding"))
      const_cast<httplib::Request&>(req).set_header("Content-Length", "0");
    if (!request_text_is_utf8(req)) {
      reply_error(res, req, 400, "The request path or query is not valid UTF-8.");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (is_admin(req)) return httplib::Server::HandlerResponse::Unhandled;
    std::unique_lock lock(ctx_.mutex);
    // The wait releases the lock, so slow requests do not hold up others,
    // and ends early when the server stops.
    if (int64_t latency = ctx_.faults.latencyMs; latency > 0)
      ctx_.stoppingChanged.wait_for(lock, std::chrono::milliseconds(latency), [this] { return ctx_.stopping; });
    if (auto fault = take_request_fault_reply(ctx_.faults, req.method, req.path)) {
      reply_error(res, req, fault->status, fault->message);
      close_if_body_unread(req, res);
      return httplib::Server::HandlerResponse::Handled;
    }
    if (req.path == kTokenPath) return httplib::Server::HandlerResponse::Unhandled;
    TokenCheck check = ctx_.tokens.use(req.get_header_value("dalo-auth-token"), ctx_.now(), ctx_.faults);
    if (check == TokenCheck::valid) return httplib::Server::HandlerResponse::Unhandled;
    reply_error(res, req, 401, token_problem(check));
    res.set_header("WWW-Authenticate", "dalo-auth-token");
    close_if_body_unread(req, res);
    return httplib::Server::HandlerResponse::Handled;
  });

  // Runs before the response is written, so a client that has its answer
  // finds the request in the log.
  server.set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (is_admin(req)) return;
    std::string time;
    std::optional<int> lostReply;
    {
      std::lock_guard lock(ctx_.mutex);
      time = format_time(ctx_.now());
      lostReply = take_request_fault(ctx_.faults, req.method, req.path, /*afterEffect=*/true);
    }
    // The route has done its work; only the answer is replaced.
    if (lostReply) {
      res = httplib::Response();
      reply_error(res, req, *lostReply, "Failure injected by qel-sim after the request was carried out.");
    }
    log_.write(req, res.status, time);
    // A reply held back after the request took effect; it ends early when
    // the server stops.
    std::unique_lock lock(ctx_.mutex);
    if (int64_t delay = take_reply_delay(ctx_.faults, req.method, req.path); delay > 0)
      ctx_.stoppingChanged.wait_for(lock, std::chrono::milliseconds(delay), [this] { return ctx_.stopping; });
  });

  // Fills in a body for statuses the routes left empty (unknown paths,
  // methods not served).
  server.set_error_handler(
      httplib::Server::HandlerWithResponse([](const httplib::Request& req, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        reply_error(
            res, req, res.status,
            res.status == 404 ? "No API serves " + req.method + " " + req.path + "." : "The request cannot be served.");
        return httplib::Server::HandlerResponse::Handled;
      }));

  server.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
    std::string what = "unknown failure";
    try {
      std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    reply_error(res, req, 500, "qel-sim failed to serve the request: " + what);
  });
}

void SimServer::stop() {
  if (!listener_.joinable()) return;
  {
    std::lock_guard lock(ctx_.mutex);
    ctx_.stopping = true;
  }
  // Requests waiting out an injected latency answer now instead of holding
  // the server's threads, which stop() waits for.
  ctx_.stoppingChanged.notify_all();
  http_->stop();
  listener_.join();
}

std::expected<void, std::string> SimServer::save_state() {
  if (ctx_.stateFile.empty()) return {};
  std::lock_guard lock(ctx_.mutex);
  advance_tasks(ctx_.state, ctx_.now());
  return save_state_file(ctx_.stateFile, ctx_.state);
}

SimServer::~SimServer() { stop(); }

}  // namespace qelsim
