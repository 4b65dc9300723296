#pragma once
// The command line of qel-sim.
#include <expected>
#include <string>
#include <vector>

#include "sim/faults.hpp"
#include "sim/seed.hpp"

namespace qelsim {

struct CliOptions {
  bool help = false;
  bool print_default_seed = false;
  std::string host = "127.0.0.1";
  int port = 8990;
  std::string port_file;
  std::string state_file;
  std::string seed_file;
  SeedOverrides seed_overrides;
  double task_seconds = 5;
  Faults faults;
  bool tls = false;
  std::string cert_out = "qel-sim-cert.pem";
  std::string request_log;
};

// Parses the arguments after the program name; flags take their value as
// the next argument or after "=" ("--port=0"). The error is one line for
// the user.
std::expected<CliOptions, std::string> parse_command_line(const std::vector<std::string>& args);

std::string usage_text();

}  // namespace qelsim
