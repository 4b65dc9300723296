#pragma once
// Reads JSON text that comes from outside (request bodies, seed and state
// files) with a bound on nesting: the JSON library parses deep text without
// trouble, but copying, redacting and writing a document recurse once per
// level, so a body nested 100,000 deep would overflow a server thread's
// stack. Nothing the simulator reads nests more than a few levels.
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qelsim {

inline constexpr std::size_t kMaxJsonNesting = 64;

enum class JsonProblem { not_json, too_deep };

// Whether objects and arrays in `text` open more than `limit` levels deep.
// Brackets inside strings do not count; text that is not JSON may give
// either answer (the parser rejects it anyway).
bool nests_deeper_than(std::string_view text, std::size_t limit);

std::expected<nlohmann::json, JsonProblem> parse_json_text(std::string_view text);

}  // namespace qelsim
