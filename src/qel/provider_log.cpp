#include "qel/provider_log.hpp"

namespace qel {

plix::log::Logger& providerLog() {
  static plix::log::DefaultLogger logger;
  return logger;
}

}  // namespace qel
