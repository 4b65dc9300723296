// Values of a block read from the host's JSON form: stored state handed to
// a state upgrade, or a DynamicValue sent as JSON. Attributes the block no
// longer has are dropped and missing ones read as null, so state written by
// an older schema comes out in the current one.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "tfplugin/internal/block.hpp"
#include "tfplugin/value.hpp"

namespace tfplugin::internal {

std::expected<Value, std::string> DecodeJson(const Block& block, std::string_view text);

// The two readers DecodeJson chooses between, apart for the tests that hold
// them to the same values and errors. The SAX reader builds the values as
// the JSON library's parser reads the text and leaves (nullopt) any text
// whose values the document reader would reject, so that the error names
// what it names; the document reader parses the whole text first.
std::optional<std::expected<Value, std::string>> DecodeJsonBySax(const Block& block, std::string_view text);
std::expected<Value, std::string> DecodeJsonByDocument(const Block& block, std::string_view text);

}  // namespace tfplugin::internal
