// qel-sim: a local simulator of the qel cloud service.
#include <iostream>

#include "sim/cli.hpp"
#include "sim/seed.hpp"
#include "sim/startup.hpp"

// Parses the arguments, then prints the requested text and returns 0, or starts the simulator and
// returns its result; a bad command line returns 2. Help wins over printing the seed.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto options = qelsim::parse_command_line(args);
  if (!options) {
    std::cerr << "qel-sim: " << options.error() << "\nTry 'qel-sim --help'.\n";
    return 2;
  }
  if (options->help) {
    std::cout << qelsim::usage_text();
    return 0;
  }
  if (options->printDefaultSeed) {
    std::cout << qelsim::default_seed().dump(2) << "\n";
    return 0;
  }
  return qelsim::run_simulator(*options);
}
