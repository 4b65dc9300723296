// Reading the reply fixtures under fixtures/ and comparing JSON texts.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "runtime/data/data_value.hpp"

namespace qel::services::testing {

// The fixture's text, or the empty text when it cannot be read.
std::string ReadFixture(const std::string& name);

// The fixture decoded as a reply body would be; null when it does not decode.
plix::data::DataValuePtr DecodeFixture(const std::string& name);

// The data value as the JSON a request body would carry.
nlohmann::json EncodeToJson(const plix::data::DataValuePtr& value);

}  // namespace qel::services::testing
