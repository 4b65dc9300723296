/*
 * Splits a filter text into member and value pairs by matching one clause at a time from the
 * front; a blank text gives an empty filter.
 */
#include "sim/task_filter.hpp"

#include <regex>

namespace qelsim {

std::expected<TaskFilter, std::string> parse_task_filter(const std::string& text) {
  static const std::regex clause(R"(^\s*\(?\s*([a-z_]+)\s+eq\s+'([^']*)'\s*\)?\s*(?:\band\b|$))", std::regex::icase);
  static const char* members[] = {"id", "status", "task_type", "resource_id", "resource_type"};
  TaskFilter filter;
  std::string rest = text;
  while (!rest.empty() && rest.find_first_not_of(" ") != std::string::npos) {
    std::smatch m;
    if (!std::regex_search(rest, m, clause))
      return std::unexpected("The filter \"" + text + "\" is not of the form (member eq 'value') and ...");
    std::string member = m[1];
    bool known = false;
    // Case matters here although the pattern ignores it: AND and EQ are accepted, STATUS is not.
    for (const char* k : members) known = known || member == k;
    if (!known) return std::unexpected("Tasks cannot be filtered on " + member + ".");
    filter.emplace_back(member, m[2]);
    rest = m.suffix();
  }
  return filter;
}

}  // namespace qelsim
