/*
 * Reads typed members out of a JSON object and records the first problem as text instead of
 * throwing. The getters look members up through member and report through fail, then return a
 * fallback, so a caller can read everything in a row and check the error once at the end.
 */
#include "sim/object_reader.hpp"

#include <set>

namespace qelsim {

using nlohmann::json;

ObjectReader::ObjectReader(const json& j, std::string path, std::string& error)
    : j_(j), path_(std::move(path)), error_(error) {
  if (!j_.is_object()) fail("", std::string("must be an object, not ") + j_.type_name());
}

const json* ObjectReader::member(const char* key) const {
  if (!j_.is_object()) return nullptr;
  auto it = j_.find(key);
  // An explicit null counts as absent, so optional members fall back and required ones are
  // reported as missing.
  return it == j_.end() || it->is_null() ? nullptr : &*it;
}

std::string ObjectReader::required_string(const char* key) {
  if (!member(key)) {
    fail(key, "is required");
    return {};
  }
  // The member is present here, so the empty fallback is returned only when its type is wrong.
  return optional_string(key, {});
}

std::string ObjectReader::optional_string(const char* key, std::string fallback) {
  const json* v = member(key);
  if (!v) return fallback;
  if (!v->is_string()) {
    fail(key, std::string("must be a string, not ") + v->type_name());
    return fallback;
  }
  return v->get<std::string>();
}

int64_t ObjectReader::required_int(const char* key) {
  if (!member(key)) {
    fail(key, "is required");
    return 0;
  }
  return optional_int(key, 0);
}

int64_t ObjectReader::optional_int(const char* key, int64_t fallback) {
  const json* v = member(key);
  if (!v) return fallback;
  // Goes by how the number is stored, so 3.0 is refused although its value is whole.
  if (!v->is_number_integer()) {
    fail(key, std::string("must be a whole number, not ") + v->type_name());
    return fallback;
  }
  return v->get<int64_t>();
}

bool ObjectReader::optional_bool(const char* key, bool fallback) {
  const json* v = member(key);
  if (!v) return fallback;
  if (!v->is_boolean()) {
    fail(key, std::string("must be true or false, not ") + v->type_name());
    return fallback;
  }
  return v->get<bool>();
}

json ObjectReader::optional_array(const char* key) {
  const json* v = member(key);
  if (!v) return json::array();
  if (!v->is_array()) {
    fail(key, std::string("must be an array, not ") + v->type_name());
    return json::array();
  }
  return *v;
}

json ObjectReader::optional_object(const char* key) {
  const json* v = member(key);
  if (!v) return json::object();
  if (!v->is_object()) {
    fail(key, std::string("must be an object, not ") + v->type_name());
    return json::object();
  }
  return *v;
}

void ObjectReader::reject_unknown(std::initializer_list<const char*> known) {
  if (!error_.empty() || !j_.is_object()) return;
  // Strings rather than pointers, so that names are compared by content.
  std::set<std::string> names(known.begin(), known.end());
  for (const auto& [name, value] : j_.items()) {
    if (!names.contains(name)) {
      fail(name, "is not a known member");
      return;
    }
  }
}

// For key "orgs" and index 2 this gives "orgs[2]", with the reader's own path and a dot in front
// when it has one.
std::string ObjectReader::child_path(const char* key, size_t index) const {
  return join(key) + "[" + std::to_string(index) + "]";
}

void ObjectReader::fail(const std::string& key, const std::string& why) {
  // Keeps the first problem, so follow-on errors such as "is required" on something that is no
  // object cannot hide the cause.
  if (!error_.empty()) return;
  std::string where = key.empty() ? path_ : join(key);
  error_ = (where.empty() ? std::string("the document") : where) + " " + why;
}

std::string ObjectReader::join(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }

}  // namespace qelsim
