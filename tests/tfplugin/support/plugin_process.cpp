/*
 * Starts a plugin binary as a child process and lets a test talk to it over gRPC. Start makes a
 * client identity, spawns the child with pipes on its standard output and error, and reads the
 * handshake line; Connect builds channels from the address and certificate that line gave. A
 * thread drains standard error meanwhile, sharing the text with Stderr under a mutex. WaitForExit
 * reaps the child and sets exited_, which the destructor checks before it signals. RunToEnd is a
 * separate path for a binary that ends by itself, with no handshake.
 */
#include "support/plugin_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace tfplugin::testing {

namespace {

constexpr const char* kCookieKey = "TF_PLUGIN_MAGIC_COOKIE";
constexpr const char* kCookie = "d602bf8f470bc67ca7faa0386276bbdd4330efaf76d1a219cb4d6991ca9872b2";

// The cookie is written after extra is copied, so it wins over an entry of that name. An unwanted
// cookie becomes an empty value because EnvironmentWith can override an inherited variable but not
// drop it.
std::vector<std::string> Environment(const std::map<std::string, std::string>& extra, bool magicCookie) {
  std::map<std::string, std::string> env = extra;
  // Cleared unless wanted, whatever the environment of the tests holds.
  env[kCookieKey] = magicCookie ? kCookie : "";
  return EnvironmentWith(env);
}

// Whoever receives this must close both descriptors and reap pid.
struct Spawned {
  pid_t pid = -1;
  int out = -1, err = -1;
};

std::expected<Spawned, std::string> Spawn(const std::string& binary, const std::vector<std::string>& env) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return std::unexpected(std::string("pipe: ") + std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, err[0]);
  std::vector<char*> envp;
  // These pointers borrow from env, which must stay unchanged until posix_spawn returns.
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(binary.c_str()), nullptr};
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // A pipe reports end of file only once its write ends are all closed, so with these left open
  // the readers would block even after the child is gone.
  close(out[1]);
  close(err[1]);
  if (rc != 0) {
    close(out[0]);
    close(err[0]);
    return std::unexpected("cannot start " + binary + ": " + std::strerror(rc));
  }
  return Spawned{pid, out[0], err[0]};
}

std::string ReadAll(int fd) {
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  return text;
}

// Restores the padding the handshake leaves out, then wraps at 64: 1002 characters gain two '=' to
// make 1004, giving 15 full lines and one of 44.
std::string CertificatePem(const std::string& base64Der) {
  std::string padded = base64Der;
  while (padded.size() % 4) padded += '=';
  std::string pem = "-----BEGIN CERTIFICATE-----\n";
  for (size_t i = 0; i < padded.size(); i += 64) pem += padded.substr(i, 64) + "\n";
  return pem + "-----END CERTIFICATE-----\n";
}

}  // namespace

// Splits at the first '=', so "A=b=c" keeps the value "b=c". Going through a map leaves one entry
// per name, with extra winning.
std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& extra) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    auto eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [k, v] : extra) env[k] = v;
  std::vector<std::string> out;
  for (const auto& [k, v] : env) out.push_back(k + "=" + v);
  return out;
}

struct PluginProcess::StderrReader {
  std::mutex mu;
  std::string text;
  std::thread thread;
};

// Expects the line without its newline. getline yields no empty last field, so
// "1|5|unix|/tmp/s|grpc|" gives five parts and the sixth, an empty certificate, is added by hand.
std::expected<Handshake, std::string> ParseHandshake(const std::string& line) {
  std::vector<std::string> parts;
  std::stringstream in(line);
  for (std::string part; std::getline(in, part, '|');) parts.push_back(part);
  if (!line.empty() && line.back() == '|') parts.push_back("");
  if (parts.size() != 6) return std::unexpected("not a handshake line: " + line);
  return Handshake{parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]};
}

std::expected<std::unique_ptr<PluginProcess>, std::string> PluginProcess::Start(const std::string& binary,
                                                                                Options options) {
  std::unique_ptr<PluginProcess> p(new PluginProcess());
  auto identity = internal::GenerateTlsIdentity();
  if (!identity) return std::unexpected(identity.error());
  p->client_ = *identity;
  auto env = options.env;
  // emplace keeps a version list the caller set, whereas the certificate below replaces the
  // caller's.
  env.emplace("PLUGIN_PROTOCOL_VERSIONS", "5");
  if (options.clientCertificate) env["PLUGIN_CLIENT_CERT"] = p->client_.certificatePem;
  auto spawned = Spawn(binary, Environment(env, options.magicCookie));
  if (!spawned) return std::unexpected(spawned.error());
  // From here on p owns the child, so each early return below also ends it through the destructor.
  p->pid_ = spawned->pid;
  p->stdoutFd_ = spawned->out;
  p->stderrFd_ = spawned->err;
  p->stderr_ = std::make_shared<StderrReader>();
  p->stderr_->thread = std::thread([reader = p->stderr_, fd = p->stderrFd_] {
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) {
      std::lock_guard lock(reader->mu);
      reader->text.append(buf, static_cast<size_t>(n));
    }
  });

  // The handshake line, within a generous time.
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (line.empty() || line.back() != '\n') {
    // Recomputed for each byte, so output that trickles in cannot stretch the total wait.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd pfd{p->stdoutFd_, POLLIN, 0};
    if (left.count() <= 0 || poll(&pfd, 1, static_cast<int>(left.count())) <= 0) {
      return std::unexpected("no handshake line; standard error: " + p->Stderr());
    }
    // One byte at a time, so that nothing after the newline is consumed and StdoutAfterHandshake
    // can still find it.
    char c;
    if (read(p->stdoutFd_, &c, 1) != 1)
      return std::unexpected("the plugin closed its output; standard error: " + p->Stderr());
    line += c;
  }
  line.pop_back();
  auto handshake = ParseHandshake(line);
  if (!handshake) return std::unexpected(handshake.error());
  p->handshake_ = *handshake;
  return p;
}

PluginProcess::~PluginProcess() {
  if (pid_ > 0 && !exited_) {
    // A terminated plugin removes its socket directory; a killed one cannot.
    kill(pid_, SIGTERM);
    if (!WaitForExit(std::chrono::seconds(5))) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  if (stdoutFd_ >= 0) close(stdoutFd_);
  // The thread ends at end of file, so the child is ended first, and the descriptor is closed only
  // after the thread has stopped reading it.
  if (stderr_ && stderr_->thread.joinable()) stderr_->thread.join();
  if (stderrFd_ >= 0) close(stderrFd_);
}

std::shared_ptr<grpc::Channel> PluginProcess::Connect(ClientCert cert) const {
  grpc::ChannelArguments args;
  std::shared_ptr<grpc::ChannelCredentials> creds;
  if (handshake_.certificate.empty()) {
    creds = grpc::InsecureChannelCredentials();
  } else {
    grpc::SslCredentialsOptions options;
    options.pem_root_certs = CertificatePem(handshake_.certificate);
    if (cert == ClientCert::Trusted) {
      options.pem_cert_chain = client_.certificatePem;
      options.pem_private_key = client_.privateKeyPem;
    } else if (cert == ClientCert::Stranger) {
      // A fresh identity that the plugin was never told about. ClientCert::None leaves both fields
      // empty and presents no certificate.
      auto stranger = internal::GenerateTlsIdentity();
      options.pem_cert_chain = stranger->certificatePem;
      options.pem_private_key = stranger->privateKeyPem;
    }
    creds = grpc::SslCredentials(options);
    // The target is a socket path, so the certificate is checked against this name instead.
    args.SetSslTargetNameOverride("localhost");
  }
  return grpc::CreateCustomChannel("unix:" + handshake_.address, creds, args);
}

// Gives the exit code, or 128 plus the signal number: 137 for SIGKILL. The code is handed out
// once; later calls return nullopt, as a timeout does, because a reaped pid may be reused.
std::optional<int> PluginProcess::WaitForExit(std::chrono::milliseconds timeout) {
  if (exited_) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      exited_ = true;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

long PluginProcess::PeakRssKb() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  for (std::string line; std::getline(status, line);) {
    // stol skips the blanks after the six-character label and stops before the unit.
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

std::string PluginProcess::Stderr() const {
  std::lock_guard lock(stderr_->mu);
  return stderr_->text;
}

std::string PluginProcess::StdoutAfterHandshake() {
  // Without O_NONBLOCK the read would wait for a live plugin to write more; with it, an empty pipe
  // ends the loop.
  fcntl(stdoutFd_, F_SETFL, fcntl(stdoutFd_, F_GETFL) | O_NONBLOCK);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = read(stdoutFd_, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  return text;
}

Finished RunToEnd(const std::string& binary, const std::map<std::string, std::string>& env, bool magicCookie) {
  Finished result;
  auto spawned = Spawn(binary, Environment(env, magicCookie));
  if (!spawned) {
    result.stderrText = spawned.error();
    return result;
  }
  // Both pipes are drained at once: a child blocked on a full error pipe would never close its
  // output, and ReadAll below would not return.
  std::thread errReader([&] { result.stderrText = ReadAll(spawned->err); });
  result.stdoutText = ReadAll(spawned->out);
  errReader.join();
  int status = 0;
  waitpid(spawned->pid, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  close(spawned->out);
  close(spawned->err);
  return result;
}

}  // namespace tfplugin::testing
