#pragma once
// The "$filter" of the task list: clauses "<member> eq '<value>'" joined by
// "and", optionally in parentheses, e.g. "(status eq 'FINISHED') and
// (task_type eq 'SDDC-PROVISION')".
#include <expected>
#include <string>
#include <utility>
#include <vector>

namespace qelsim {

// Members that can be filtered on: id, status, task_type, resource_id,
// resource_type.
using TaskFilter = std::vector<std::pair<std::string, std::string>>;

std::expected<TaskFilter, std::string> parse_task_filter(const std::string& text);

}  // namespace qelsim
