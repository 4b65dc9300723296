#pragma once
// Reads the members of a JSON object whose shape the simulator checks (seed
// files, request bodies). The first problem found is kept, with the
// member's path ("orgs[0].vpcs[1].vpc_id is required"); reads after a
// problem return their fallbacks. A null member counts as absent.
#include <cstdint>
#include <initializer_list>
#include <string>

#include <nlohmann/json.hpp>

namespace qelsim {

class ObjectReader {
 public:
  // `error` is shared between the readers of one document.
  ObjectReader(const nlohmann::json& j, std::string path, std::string& error);

  std::string required_string(const char* key);
  std::string optional_string(const char* key, std::string fallback);
  int64_t required_int(const char* key);
  int64_t optional_int(const char* key, int64_t fallback);
  bool optional_bool(const char* key, bool fallback);
  // The member, or an empty array / object when it is absent.
  nlohmann::json optional_array(const char* key);
  nlohmann::json optional_object(const char* key);

  // Fails on a member that is not in `known`.
  void reject_unknown(std::initializer_list<const char*> known);

  // "path.key[index]", for the reader of an array element.
  std::string child_path(const char* key, size_t index) const;

  void fail(const std::string& key, const std::string& why);
  bool ok() const { return error_.empty(); }

 private:
  const nlohmann::json* member(const char* key) const;
  std::string join(const std::string& key) const;

  nlohmann::json j_;  // a copy: callers often pass temporaries
  std::string path_;
  std::string& error_;
};

}  // namespace qelsim
