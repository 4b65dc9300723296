/*
 * Takes the simulator from parsed options to an exit status. The starting records come from a JSON
 * file or the default seed, get the command-line changes, and are moved into the server, which
 * serves on its own threads while this one waits for a stop signal. Signals are blocked before the
 * server starts, and state is saved only after it has stopped. Failures go to stderr and give a
 * non-zero status.
 */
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
  // A state file that does not exist yet is no error: the first run falls through to a seed, and
  // the save at exit creates the file.
  if (!options.stateFile.empty() && file_exists(options.stateFile)) {
    auto j = read_json_file(options.stateFile);
    if (!j) return std::unexpected(j.error());
    state = state_from_json(*j, now);
    if (!state) return std::unexpected("state file " + options.stateFile + ": " + state.error());
  } else if (!options.seedFile.empty()) {
    auto j = read_json_file(options.seedFile);
    if (!j) return std::unexpected(j.error());
    state = state_from_seed(*j, now);
    if (!state) return std::unexpected("seed file " + options.seedFile + ": " + state.error());
  } else {
    state = state_from_seed(default_seed(), now);
  }
  // Applied to a loaded state file too, not just to a seed, and before the token check, which
  // looks at the final list.
  apply_seed_overrides(*state, options.seedOverrides);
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
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // A client that hangs up mid-answer must not end the process (TLS writes
  // go through write(2), which raises SIGPIPE).
  signal(SIGPIPE, SIG_IGN);

  ServerOptions serverOptions;
  serverOptions.host = options.host;
  serverOptions.port = options.port;
  serverOptions.tls = options.tls;
  serverOptions.certOut = options.tls ? options.certOut : "";
  serverOptions.requestLog = options.requestLog;
  serverOptions.stateFile = options.stateFile;
  serverOptions.taskSeconds = options.taskSeconds;
  serverOptions.faults = options.faults;
  auto server = SimServer::start(serverOptions, std::move(*state));
  if (!server) {
    std::cerr << "qel-sim: " << server.error() << "\n";
    return 1;
  }
  if (!options.portFile.empty()) {
    // Written whole and renamed into place, so a reader never sees half a port.
    std::string temp = options.portFile + ".tmp";
    std::ofstream out(temp, std::ios::out | std::ios::trunc);
    out << (*server)->port() << "\n";
    out.close();
    // The stream is tested after close(), which flushes the buffer, so a full disk is noticed
    // before the rename puts the file in place.
    if (!out || std::rename(temp.c_str(), options.portFile.c_str()) != 0) {
      std::cerr << "qel-sim: cannot write the port file " << options.portFile << "\n";
      return 1;
    }
  }
  // Printed once the port file is in place; endl flushes, so a program reading this through a pipe
  // sees it at once.
  std::cout << "qel-sim listening on " << (*server)->base_url() << std::endl;
  if (options.tls) std::cout << "qel-sim certificate written to " << options.certOut << std::endl;

  int signalNumber = 0;
  sigwait(&stopSignals, &signalNumber);
  (*server)->stop();
  // stop() has waited for requests in progress, so the changes they made are in what is saved.
  if (auto saved = (*server)->save_state(); !saved) {
    std::cerr << "qel-sim: " << saved.error() << "\n";
    return 1;
  }
  if (!options.stateFile.empty()) std::cout << "qel-sim state saved to " << options.stateFile << std::endl;
  return 0;
}

}  // namespace qelsim
