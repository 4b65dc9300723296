/*
 * Turns fixture files into text or data values, and data values back into JSON for comparison.
 * Failures come back as empty text, a null pointer or null JSON, so callers must check for them.
 */
#include "services/support/fixtures.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/data/serializers/cleanjson/data_value_to_json_encoder.hpp"
#include "runtime/data/serializers/cleanjson/json_to_data_value_decoder.hpp"

namespace qel::services::testing {

std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::filesystem::path(QEL_TEST_DATA_DIR) / "fixtures" / name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

plix::data::DataValuePtr DecodeFixture(const std::string& name) {
  auto value = plix::cleanjson::JsonToDataValueDecoder().Decode(ReadFixture(name));
  return value ? *value : nullptr;
}

nlohmann::json EncodeToJson(const plix::data::DataValuePtr& value) {
  auto text = plix::cleanjson::DataValueToJsonEncoder().Encode(value);
  // A value that can't be encoded gives null JSON instead of an exception.
  return text ? nlohmann::json::parse(*text) : nlohmann::json();
}

}  // namespace qel::services::testing
