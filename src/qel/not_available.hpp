// The failure of a handler whose service calls this build does not carry yet,
// e.g. "qel_sddc create is not available in this build yet". The host shows
// it as the operation's error, so nothing is reported as done that was not.
#pragma once

#include <string>
#include <string_view>

#include "tfplugin/diagnostics.hpp"

namespace qel {

inline tfplugin::Result notAvailableYet(std::string_view type_name, std::string_view operation) {
  return tfplugin::Fail(std::string(type_name) + " " + std::string(operation) + " is not available in this build yet");
}

}  // namespace qel
