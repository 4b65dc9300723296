#include "sim/startup.hpp"

#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iostream>

#include "sim/seed.hpp"
#include "sim/sim_server.hpp"
#include "sim/state_file.hpp"

namespace qelsim {
namespace {

bool file_exists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

std::expected<SimState, std::string> initial_state(const CliOptions& options, SimTime now) {
  std::expected<SimState, std::string> state;
  if (!options.state_file.empty() && file_exists(options.state_file)) {
    auto j = read_json_file(options.state_file);
    if (!j) return std::unexpected(j.error());
    state = state_from_json(*j, now);
    if (!state) return std::unexpected("state file " + options.state_file + ": " + state.error());
  } else if (!options.seed_file.empty()) {
    auto j = read_json_file(options.seed_file);
    if (!j) return std::unexpected(j.error());
    state = state_from_seed(*j, now);
    if (!state) return std::unexpected("seed file " + options.seed_file + ": " + state.error());
  } else {
    state = state_from_seed(default_seed(), now);
  }
  apply_seed_overrides(*state, options.seed_overrides);
  if (state->refresh_tokens.empty())
    return std::unexpected(std::string("no refresh token is known: give one in the seed or with --refresh-token"));
  return state;
}

int run_simulator(const CliOptions& options) {
  auto state = initial_state(options, wall_clock_now());
  if (!state) {
    std::cerr << "qel-sim: " << state.error() << "\n";
    return 2;
  }

  // Every thread the server starts inherits this mask, so the signals reach
  // only the sigwait below.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  // A client that hangs up mid-answer must not end the process (TLS writes
  // go through write(2), which raises SIGPIPE).
  signal(SIGPIPE, SIG_IGN);

  ServerOptions server_options;
  server_options.host = options.host;
  server_options.port = options.port;
  server_options.tls = options.tls;
  server_options.cert_out = options.tls ? options.cert_out : "";
  server_options.request_log = options.request_log;
  server_options.state_file = options.state_file;
  server_options.task_seconds = options.task_seconds;
  server_options.faults = options.faults;
  auto server = SimServer::start(server_options, std::move(*state));
  if (!server) {
    std::cerr << "qel-sim: " << server.error() << "\n";
    return 1;
  }
  if (!options.port_file.empty()) {
    // Written whole and renamed into place, so a reader never sees half a port.
    std::string temp = options.port_file + ".tmp";
    std::ofstream out(temp, std::ios::out | std::ios::trunc);
    out << (*server)->port() << "\n";
    out.close();
    if (!out || std::rename(temp.c_str(), options.port_file.c_str()) != 0) {
      std::cerr << "qel-sim: cannot write the port file " << options.port_file << "\n";
      return 1;
    }
  }
  std::cout << "qel-sim listening on " << (*server)->base_url() << std::endl;
  if (options.tls) std::cout << "qel-sim certificate written to " << options.cert_out << std::endl;

  int signal_number = 0;
  sigwait(&stop_signals, &signal_number);
  (*server)->stop();
  if (auto saved = (*server)->save_state(); !saved) {
    std::cerr << "qel-sim: " << saved.error() << "\n";
    return 1;
  }
  if (!options.state_file.empty()) std::cout << "qel-sim state saved to " << options.state_file << std::endl;
  return 0;
}

}  // namespace qelsim
