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
  bool printDefaultSeed = false;
  std::string host = "127.0.0.1";
  int port = 8990;
  std::string portFile;
  std::string stateFile;
  std::string seedFile;
  SeedOverrides seedOverrides;
  double taskSeconds = 5;
  Faults faults;
  bool tls = false;
  std::string certOut = "qel-sim-cert.pem";
  std::string requestLog;
};

// Parses the arguments after the program name; flags take their value as
// the next argument or after "=" ("--port=0"). The error is one line for
// the user.
std::expected<CliOptions, std::string> parse_command_line(const std::vector<std::string>& args);

std::string usage_text();

}  // namespace qelsim
