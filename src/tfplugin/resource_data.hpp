// The per-resource state accessor handed to handlers, and the planned values
// handed to a diff customiser.
#pragma once

#include <chrono>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "tfplugin/diagnostics.hpp"
#include "tfplugin/schema.hpp"
#include "tfplugin/value.hpp"

namespace tfplugin {

enum class TimeoutKind { Create, Read, Update, Delete, Default };

class ResourceData {
 public:
  virtual ~ResourceData() = default;

  // The attribute's current value (the new one while planning/applying); the
  // type's zero value ("", 0, false, empty list or map) when null or absent.
  // Lists of blocks read as lists of objects whose attributes read the same way.
  virtual Value Get(const std::string& key) const = 0;
  std::string GetString(const std::string& key) const { return Get(key).AsString(); }
  int64_t GetInt(const std::string& key) const { return Get(key).AsInt(); }
  bool GetBool(const std::string& key) const { return Get(key).AsBool(); }

  // The attribute's value when it has one, zero values included; nullopt
  // when it is null, unknown or not an attribute. Unlike Get, this tells an
  // unset attribute from one set to "", 0 or false.
  virtual std::optional<Value> GetOk(const std::string& key) const = 0;

  // Writes an attribute into the new state; an unknown key or a value that
  // does not fit the attribute's type is an error.
  virtual Result Set(const std::string& key, Value value) = 0;
  // Writes several attributes, in order; stops at the first failure.
  Result SetAll(std::initializer_list<std::pair<std::string, Value>> values) {
    for (const auto& [key, value] : values) {
      if (auto r = Set(key, value); !r) return r;
    }
    return Ok();
  }

  // An empty id means the object does not exist.
  virtual std::string Id() const = 0;
  virtual void SetId(std::string id) = 0;

  virtual bool HasChange(const std::string& key) const = 0;
  // Old (prior state) and new (planned or set) values, zero values when null.
  virtual std::pair<Value, Value> GetChange(const std::string& key) const = 0;

  // The configured timeout of an operation, or its declared default.
  virtual std::chrono::milliseconds Timeout(TimeoutKind kind) const = 0;
};

// What a diff customiser sees: the planned values. A rule between
// attributes judges only values that are known: an unknown one (another
// resource's output, say) is checked at apply, once it is known.
class ResourceDiff {
 public:
  virtual ~ResourceDiff() = default;
  // Planned value, zero value when null; unknown values read as zero values.
  virtual Value Get(const std::string& key) const = 0;
  // The planned value when it is known and not null, zero values included;
  // nullopt when it is null, unknown (wholly or in part) or not an attribute.
  virtual std::optional<Value> GetOk(const std::string& key) const = 0;
  // Whether the planned value is wholly known; null is known.
  virtual bool IsKnown(const std::string& key) const = 0;
  virtual bool HasChange(const std::string& key) const = 0;
  // Whether the plan creates the object (there is no prior state).
  virtual bool IsNewResource() const = 0;
  // Prior and planned values, zero values when null.
  virtual std::pair<Value, Value> GetChange(const std::string& key) const = 0;
};

}  // namespace tfplugin
