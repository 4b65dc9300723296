// Values of a block in the host's msgpack form: an object is a map with
// every attribute, null is nil, unknown is an extension value (we write
// type 0; any type reads as unknown, 12 being an unknown with refinements).
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "tfplugin/internal/block.hpp"
#include "tfplugin/value.hpp"

namespace tfplugin::internal {

std::expected<std::string, std::string> EncodeMsgpack(const Block& block, const Value& object);
std::expected<Value, std::string> DecodeMsgpack(const Block& block, std::string_view bytes);

}  // namespace tfplugin::internal
