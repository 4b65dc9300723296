// Values of a block read from the host's JSON form: stored state handed to
// a state upgrade, or a DynamicValue sent as JSON. Attributes the block no
// longer has are dropped and missing ones read as null, so state written by
// an older schema comes out in the current one.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "tfplugin/internal/block.hpp"
#include "tfplugin/value.hpp"

namespace tfplugin::internal {

std::expected<Value, std::string> DecodeJson(const Block& block, std::string_view text);

}  // namespace tfplugin::internal
