#pragma once

// The name forms of generated clients: wire names are lower snake case
// ("linked_account_path_id"), native argument names upper camel case
// ("LinkedAccountPathId"), network integration method names lower camel
// case ("attachVif").

#include <string>
#include <string_view>

namespace qel::services::client {

std::string UpperCamel(std::string_view snakeCase);
std::string LowerCamel(std::string_view snakeCase);

}  // namespace qel::services::client
