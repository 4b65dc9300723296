// Starting a plugin binary the way the host does (cookie, protocol
// versions, the host's client certificate in the environment), reading its
// handshake line and talking to it over gRPC with or without that
// certificate. Shared by the process tests and the start-up benchmark.
#pragma once

#include <grpcpp/grpcpp.h>
#include <sys/types.h>

#include <chrono>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tfplugin/internal/tls_certificate.hpp"

namespace tfplugin::testing {

struct Handshake {
  std::string coreVersion, protocolVersion, network, address, protocol, certificate;
};

std::expected<Handshake, std::string> ParseHandshake(const std::string& line);

class PluginProcess {
 public:
  struct Options {
    bool magicCookie = true;
    bool clientCertificate = true;  // hand the plugin our certificate
    std::map<std::string, std::string> env;  // added to ours
  };

  static std::expected<std::unique_ptr<PluginProcess>, std::string> Start(const std::string& binary, Options options);
  ~PluginProcess();

  const Handshake& handshake() const { return handshake_; }
  const internal::TlsIdentity& client_identity() const { return client_; }
  pid_t pid() const { return pid_; }

  // A channel with our certificate (the one the plugin trusts), with
  // another one, or with none.
  enum class ClientCert { Trusted, Stranger, None };
  std::shared_ptr<grpc::Channel> Connect(ClientCert cert) const;

  // Waits for the exit; the exit code, or nullopt on timeout.
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
  // Peak resident memory so far (kB), from /proc.
  long PeakRssKb() const;
  // Everything the process wrote on standard error until now (it is read
  // in the background).
  std::string Stderr() const;
  // What the process wrote on standard output after the handshake line.
  std::string StdoutAfterHandshake();

 private:
  PluginProcess() = default;
  pid_t pid_ = -1;
  int stdoutFd_ = -1;
  int stderrFd_ = -1;
  bool exited_ = false;
  Handshake handshake_;
  internal::TlsIdentity client_;
  struct StderrReader;
  std::shared_ptr<StderrReader> stderr_;
};

// This process's environment with `extra` added (or replaced), as
// "NAME=value" entries for a child.
std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& extra);

// Runs a binary to its end with the given environment additions; exit code
// and everything it wrote on standard error.
struct Finished {
  int exitCode = -1;
  std::string stdoutText, stderrText;
};
Finished RunToEnd(const std::string& binary, const std::map<std::string, std::string>& env, bool magicCookie);

}  // namespace tfplugin::testing
