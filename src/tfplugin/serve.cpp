// Serving a provider to the host: the handshake, the gRPC server on a Unix
// socket with mutual TLS, and a clean end when the host shuts us down.
#include <absl/synchronization/mutex.h>
#include <grpcpp/grpcpp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <expected>
#include <filesystem>
#include <string>
#include <thread>

#include "tfplugin/internal/debug_mode.hpp"
#include "tfplugin/internal/handshake.hpp"
#include "tfplugin/internal/health_service.hpp"
#include "tfplugin/internal/host_signals.hpp"
#include "tfplugin/internal/log.hpp"
#include "tfplugin/internal/plugin_services.hpp"
#include "tfplugin/internal/provider_core.hpp"
#include "tfplugin/internal/provider_service.hpp"
#include "tfplugin/internal/tls_certificate.hpp"
#include "tfplugin/provider.hpp"
#include "tfplugin/schema_validation.hpp"

namespace tfplugin {

namespace {

using internal::Log;
using internal::LogLevel;

constexpr std::chrono::milliseconds kCallGrace{1500};  // the host kills after 2 s
// Time for answers already on their way out (the Shutdown call's own) once
// the server shuts down; open streams are cancelled after it.
constexpr std::chrono::milliseconds kAnswerGrace{250};
constexpr int kIdlePollerTimeoutMs = 3600 * 1000;
// How long a plugin that cannot start waits for the host to read why.
constexpr std::chrono::milliseconds kFailureLineGrace{3000};
// How often the plugin looks whether the host that started it still runs.
constexpr std::chrono::milliseconds kHostCheckInterval{500};
constexpr int kMaxPollers = 16;

// A private directory for the socket, so no other user can reach or
// replace it; the host finds the socket through the handshake line.
// A host may name the directory for plugin sockets, as for Go plugins.
std::expected<std::filesystem::path, std::string> MakeSocketDir() {
  auto env = [](const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string_view>(value) : std::nullopt;
  };
  auto base = internal::SocketBaseDir(env("PLUGIN_UNIX_SOCKET_DIR"), env("TMPDIR"));
  if (!base) return std::unexpected(base.error());
  std::string pattern = *base + "/plugin-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    const int error = errno;
    return std::unexpected("cannot create a directory for the plugin's socket in \"" + *base +
                           "\": " + std::strerror(error) + " (PLUGIN_UNIX_SOCKET_DIR or TMPDIR names the place)");
  }
  return std::filesystem::path(pattern);
}

// The reason a start failed, where the user sees it: in the host's own
// error (the line on standard output, see StartFailureLine) and in the log.
int FailStart(const std::string& reason, bool debug) {
  Log(LogLevel::Error, reason);
  if (!debug) {
    const std::string line = internal::StartFailureLine(reason);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
    // The host reads that line in one goroutine while another waits for the
    // process, and the exit closes its end of the pipe: a plugin that exits
    // at once can lose the line on a busy machine. Stay until the host has
    // closed its end (it does once it has the line) or a few seconds passed.
    pollfd out{STDOUT_FILENO, 0, 0};  // no events asked: only hang-up and error
    while (poll(&out, 1, static_cast<int>(kFailureLineGrace.count())) < 0 && errno == EINTR) {
    }
  }
  return 1;
}

std::shared_ptr<grpc::ServerCredentials> Credentials(std::string& certificateBase64) {
  const char* clientCert = std::getenv("PLUGIN_CLIENT_CERT");
  if (!clientCert || !*clientCert) {
    // The host switched its TLS off (it then sends no certificate).
    Log(LogLevel::Warn, "no client certificate from the host: serving without TLS");
    return grpc::InsecureServerCredentials();
  }
  auto identity = internal::GenerateTlsIdentity();
  if (!identity) {
    Log(LogLevel::Error, identity.error());
    return nullptr;
  }
  certificateBase64 = identity->certificateBase64;
  grpc::SslServerCredentialsOptions options(GRPC_SSL_REQUEST_AND_REQUIRE_CLIENT_CERTIFICATE_AND_VERIFY);
  // Only the host that started us: its certificate is the one trusted root.
  options.pem_root_certs = clientCert;
  options.pem_key_cert_pairs.push_back({identity->privateKeyPem, identity->certificatePem});
  return grpc::SslServerCredentials(options);
}

// The server has one client, the host, and waits on it most of its life.
// One completion queue and its polling threads: a call that takes the last
// poller starts another thread, and a thread that ends its call polls again
// while there are fewer than kMaxPollers pollers, or else ends. With one
// poller at most, every call would start a thread and end one; the host
// makes up to ten calls at once (its default parallelism), so up to
// kMaxPollers threads stay to take the next ones, and bursts of calls reuse
// them instead of starting threads. An idle poller only wakes at its
// timeout, which is long; the server's shutdown wakes them at once.
void ForOneClient(grpc::ServerBuilder& builder) {
  builder.SetSyncServerOption(grpc::ServerBuilder::NUM_CQS, 1);
  builder.SetSyncServerOption(grpc::ServerBuilder::MIN_POLLERS, 1);
  builder.SetSyncServerOption(grpc::ServerBuilder::MAX_POLLERS, kMaxPollers);
  builder.SetSyncServerOption(grpc::ServerBuilder::CQ_TIMEOUT_MSEC, kIdlePollerTimeoutMs);
}

// The signals the plugin takes itself (internal::SignalsTaken), taken by
// one waiting thread. SIGTERM ends the plugin as cleanly as the host's
// shutdown call does. SIGINT, when a host runs the plugin, is the user's
// Ctrl-C reaching the whole process group: the host answers it by asking
// for a stop, but a host may hold that request back until a call in flight
// (a hung configure) returns, so the signal is taken as that stop at once.
// The process keeps serving, as it does after the host's stop, so nothing
// the host still asks for (the state of what was created) is lost.
void WatchSignals(sigset_t set, std::shared_ptr<StopSignal> shutdown, std::shared_ptr<internal::ProviderCore> core) {
  std::thread([set, shutdown, core] {
    int sig = 0;
    while (sigwait(&set, &sig) == 0) {
      if (sig == SIGINT) {
        Log(LogLevel::Info, "interrupted: stopping the running calls and waits, as the host's stop will");
        core->Stop();
        continue;
      }
      Log(LogLevel::Info, "terminated: shutting down");
      shutdown->Stop();
      return;
    }
  }).detach();
}

}  // namespace

int Serve(const ProviderFactory& factory) { return Serve(factory, {}); }

int Serve(const ProviderFactory& factory, const ServeOptions& options) {
  if (!options.debug && !internal::HasMagicCookie(std::getenv(internal::kMagicCookieKey))) {
    std::fputs(internal::NotRunByHostMessage().c_str(), stderr);
    return 1;
  }
  // In debug mode there is no host, and Ctrl-C ends the plugin; under a
  // host it stops the running calls (see SignalsTaken).
  // (Under a host the taken signals are blocked from the process's load on.)
  if (options.debug) {
    internal::UnblockInterrupt();
    internal::TreatInterruptAsTermination();
  }
  const sigset_t taken = internal::SignalsTaken(!options.debug);
  internal::BlockSignals(taken);  // before any thread starts
  std::signal(SIGPIPE, SIG_IGN);                // a closed pipe fails the write only
  // The distribution's abseil tracks every lock order to report deadlocks,
  // on each of gRPC's many locks of every call; a release build does not.
  absl::SetMutexDeadlockDetectionMode(absl::OnDeadlockCycle::kIgnore);

  const char* versions = std::getenv("PLUGIN_PROTOCOL_VERSIONS");
  if (!internal::HostAcceptsVersion(versions ? std::optional<std::string_view>(versions) : std::nullopt)) {
    // The host then reports the mismatch in its own words.
    Log(LogLevel::Warn, std::string("the host accepts protocol versions ") + versions + ", this plugin serves 5");
  }

  std::shared_ptr<internal::ProviderCore> core;
  try {
    Provider provider = factory();
    if (auto valid = ValidateProvider(provider); !valid) {
      for (const auto& d : valid.diagnostics()) Log(LogLevel::Error, "invalid provider schema: " + d.summary);
      return FailStart("invalid provider schema: " + valid.Message(), options.debug);
    }
    core = std::make_shared<internal::ProviderCore>(std::move(provider));
  } catch (const std::exception& e) {
    return FailStart(std::string("cannot build the provider: ") + e.what(), options.debug);
  }
  auto shutdown = std::make_shared<StopSignal>();
  internal::ProviderService providerService(core);
  internal::ControllerService controller(shutdown);
  internal::StdioService stdio(shutdown);
  internal::BrokerService broker;
  internal::HealthService health(shutdown);

  auto dir = MakeSocketDir();
  if (!dir) return FailStart(dir.error(), options.debug);
  const std::string socketPath = (*dir / "provider.sock").string();
  std::string certificate;
  auto credentials = options.debug ? grpc::InsecureServerCredentials() : Credentials(certificate);
  if (!credentials) {
    std::filesystem::remove_all(*dir);
    return FailStart("cannot make the plugin's TLS certificate (see the log)", options.debug);
  }

  grpc::ServerBuilder builder;
  builder.AddListeningPort("unix:" + socketPath, credentials);
  builder.SetMaxReceiveMessageSize(INT_MAX);
  builder.SetMaxSendMessageSize(INT_MAX);
  ForOneClient(builder);
  builder.RegisterService(&providerService);
  builder.RegisterService(&controller);
  builder.RegisterService(&stdio);
  builder.RegisterService(&broker);
  builder.RegisterService(&health);
  std::unique_ptr<grpc::Server> server = builder.BuildAndStart();
  if (!server) {
    std::filesystem::remove_all(*dir);
    return FailStart("cannot start the gRPC server on " + socketPath, options.debug);
  }
  WatchSignals(taken, shutdown, core);
  if (options.debug) {
    internal::AnnounceDebugMode(options.addresses, socketPath);
  } else {
    const std::string line = internal::HandshakeLine("unix", socketPath, certificate);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
    // Standard output belongs to the handshake alone: anything written to it
    // later lands on standard error, in the host's log.
    dup2(STDERR_FILENO, STDOUT_FILENO);
  }

  // A host that was killed sends no shutdown: the plugin then becomes the
  // child of another process, and ends as if shut down, socket directory
  // and all. (Its pipes are closed too; with SIGPIPE ignored, a write to
  // them fails instead of killing the plugin before it has tidied up.)
  const pid_t host = getppid();
  while (shutdown->WaitFor(kHostCheckInterval)) {  // true: the time passed, no shutdown yet
    if (!options.debug && getppid() != host) {
      Log(LogLevel::Warn, "the host has gone away: shutting down");
      shutdown->Stop();  // the held streams end with it
    }
  }
  core->Stop();  // running waits end, so the grace period suffices
  // Provider calls still running get most of the host's grace period; the
  // open streams (stdio, broker) are then cancelled at once, since the
  // server's own graceful shutdown waits out its whole deadline even with
  // nothing left to finish.
  if (!providerService.WaitUntilIdle(kCallGrace)) {
    // The server's shutdown would wait for a call that does not return;
    // the host kills us soon anyway, so leave now, tidily.
    Log(LogLevel::Warn, "provider calls still running at shutdown; exiting without them");
    std::error_code ignored;
    std::filesystem::remove_all(*dir, ignored);
    std::fflush(nullptr);
    std::_Exit(0);
  }
  // A short deadline rather than none: the host's own Shutdown call has
  // returned by now but its answer may still be on the way out, and a
  // shutdown without a deadline cancels it, so the host sees the call fail.
  server->Shutdown(std::chrono::system_clock::now() + kAnswerGrace);
  server->Wait();
  std::error_code ignored;
  std::filesystem::remove_all(*dir, ignored);
  return 0;
}

}  // namespace tfplugin
