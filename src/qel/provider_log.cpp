#include "qel/provider_log.hpp"

#include <unistd.h>

#include <string>

namespace qel {

plix::log::Logger& providerLog() {
  static plix::log::DefaultLogger logger;
  return logger;
}

void providerProgressLine(std::string_view text) {
  std::string line = "[INFO] ";
  line.append(text);
  line.push_back('\n');
  // One write(2), so that concurrent lines never interleave.
  const char* p = line.data();
  size_t left = line.size();
  while (left > 0) {
    ssize_t n = ::write(STDERR_FILENO, p, left);
    if (n <= 0) return;  // nowhere to log: drop the line, never fail a wait over it
    p += n;
    left -= static_cast<size_t>(n);
  }
}

}  // namespace qel
