#pragma once

// The host instance types an SDDC can be created with. Texts the service
// adds later are kept as they come; IsKnown() tells the listed ones apart.

#include <array>
#include <string_view>

#include "runtime/bindings/enumeration.hpp"

namespace qel::services::model {

struct HostInstanceTypes : plix::bindings::Enumeration<HostInstanceTypes> {
  using Enumeration::Enumeration;
  static constexpr std::string_view kName = "com.zandor.qel.model.host_instance_types";
  static constexpr std::string_view kI3Metal = "I3_METAL";
  static constexpr std::string_view kR5Metal = "R5_METAL";
  static constexpr std::string_view kI3enMetal = "I3EN_METAL";
  static constexpr std::array<std::string_view, 3> kValues{kI3Metal, kR5Metal, kI3enMetal};
};

}  // namespace qel::services::model
