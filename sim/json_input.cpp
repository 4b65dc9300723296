/*
 * Checks nesting with a flat scan of the text before parsing it, so text that is too deep never
 * becomes a document.
 */
#include "sim/json_input.hpp"

namespace qelsim {

bool nests_deeper_than(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;  // the escaped character cannot end the string
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // With a limit of 64, the 64th open bracket passes and the 65th ends the scan.
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

std::expected<nlohmann::json, JsonProblem> parse_json_text(std::string_view text) {
  if (nests_deeper_than(text, kMaxJsonNesting)) return std::unexpected(JsonProblem::too_deep);
  // The false turns exceptions off; bad text yields a discarded value instead.
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) return std::unexpected(JsonProblem::not_json);
  return j;
}

}  // namespace qelsim
