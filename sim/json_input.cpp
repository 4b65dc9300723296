#include "sim/json_input.hpp"

namespace qelsim {

bool nests_deeper_than(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      if (c == '\\')
        ++i;  // the escaped character cannot end the string
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

std::expected<nlohmann::json, JsonProblem> parse_json_text(std::string_view text) {
  if (nests_deeper_than(text, kMaxJsonNesting)) return std::unexpected(JsonProblem::too_deep);
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) return std::unexpected(JsonProblem::not_json);
  return j;
}

}  // namespace qelsim
