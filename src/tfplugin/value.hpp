// A value of the host's type system, as configuration, plan and state carry
// it: null, unknown (not known until apply), string, number, bool, list, map
// (string keys) and object (attribute name to value; also a nested block).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace tfplugin {

class Value;
using ValueList = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;

class Value {
 public:
  enum class Kind { Null, Unknown, String, Number, Bool, List, Map, Object };

  Value() = default;  // null
  Value(std::string s);
  Value(const char* s);
  Value(int64_t n);
  Value(int n);
  Value(double n);
  Value(bool b);
  Value(std::vector<std::string> strings);  // list of strings

  static Value Null() { return Value(); }
  static Value Unknown();
  static Value List(ValueList items);
  static Value Map(ValueMap entries);
  static Value Object(ValueMap attributes);

  Kind kind() const { return kind_; }
  bool IsNull() const { return kind_ == Kind::Null; }
  bool IsUnknown() const { return kind_ == Kind::Unknown; }
  bool IsKnown() const { return kind_ != Kind::Unknown; }
  // True when this value and everything inside it is known.
  bool IsWhollyKnown() const;
  // True for a number held as a 64-bit integer (not as a double).
  bool HoldsInteger() const { return std::holds_alternative<int64_t>(data_); }

  // Typed reads; a value of another kind (or null) reads as the zero value.
  const std::string& AsString() const;
  int64_t AsInt() const;
  double AsDouble() const;
  bool AsBool() const;
  const ValueList& AsList() const;     // List
  const ValueMap& AsMap() const;       // Map or Object
  std::vector<std::string> AsStringList() const;
  std::map<std::string, std::string> AsStringMap() const;

  // Attribute or map entry; null when absent or when this is not a map/object.
  const Value& Get(const std::string& key) const;

  bool operator==(const Value& other) const;

 private:
  Kind kind_ = Kind::Null;
  std::variant<std::monostate, std::string, int64_t, double, bool, std::shared_ptr<const ValueList>,
               std::shared_ptr<const ValueMap>>
      data_;
};

}  // namespace tfplugin
