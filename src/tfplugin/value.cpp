/*
 * A value is a kind tag plus a variant with its data. Lists, maps and objects sit behind shared
 * pointers to const containers, so copies of a value share them and cannot change each other.
 * Typed reads look at the variant and fall back to a zero value, while equality and the known
 * check go by the kind, since null and unknown both hold no data.
 */
#include "tfplugin/value.hpp"

#include <cmath>
#include <limits>

namespace tfplugin {

namespace {

// The reads return references, so these fallbacks are static: a temporary would be gone before the
// caller used it.
const std::string& EmptyString() {
  static const std::string empty;
  return empty;
}
const ValueList& EmptyList() {
  static const ValueList empty;
  return empty;
}
const ValueMap& EmptyMap() {
  static const ValueMap empty;
  return empty;
}
const Value& NullValue() {
  static const Value null;
  return null;
}

}  // namespace

Value::Value(std::string s) : kind_(Kind::String), data_(std::move(s)) {}
// Without this overload a string literal would become a bool, a conversion C++ prefers to building
// a std::string. The pointer must not be null.
Value::Value(const char* s) : kind_(Kind::String), data_(std::string(s)) {}
Value::Value(int64_t n) : kind_(Kind::Number), data_(n) {}
// Without this overload a plain int would be ambiguous between the int64_t, double and bool ones.
Value::Value(int n) : kind_(Kind::Number), data_(static_cast<int64_t>(n)) {}
Value::Value(double n) : kind_(Kind::Number), data_(n) {}
Value::Value(bool b) : kind_(Kind::Bool), data_(b) {}
Value::Value(std::vector<std::string> strings) : kind_(Kind::List) {
  ValueList items;
  items.reserve(strings.size());
  for (auto& s : strings) items.emplace_back(std::move(s));
  data_ = std::make_shared<const ValueList>(std::move(items));
}

Value Value::Unknown() {
  Value v;
  v.kind_ = Kind::Unknown;
  return v;
}

Value Value::List(ValueList items) {
  Value v;
  v.kind_ = Kind::List;
  v.data_ = std::make_shared<const ValueList>(std::move(items));
  return v;
}

Value Value::Map(ValueMap entries) {
  Value v;
  v.kind_ = Kind::Map;
  v.data_ = std::make_shared<const ValueMap>(std::move(entries));
  return v;
}

Value Value::Object(ValueMap attributes) {
  Value v;
  v.kind_ = Kind::Object;
  v.data_ = std::make_shared<const ValueMap>(std::move(attributes));
  return v;
}

// Descends into nested values and ends at the first unknown one: a list of 1 and unknown gives
// false. Null and empty containers count as known.
bool Value::IsWhollyKnown() const {
  switch (kind_) {
    case Kind::Unknown: return false;
    case Kind::List:
      for (const auto& item : AsList()) {
        if (!item.IsWhollyKnown()) return false;
      }
      return true;
    case Kind::Map:
    case Kind::Object:
      for (const auto& [key, item] : AsMap()) {
        if (!item.IsWhollyKnown()) return false;
      }
      return true;
    default: return true;
  }
}

const std::string& Value::AsString() const {
  if (const auto* s = std::get_if<std::string>(&data_)) return *s;
  return EmptyString();
}

int64_t Value::AsInt() const {
  if (const auto* n = std::get_if<int64_t>(&data_)) return *n;
  if (const auto* d = std::get_if<double>(&data_)) {
    // Saturate instead of the undefined behaviour of an out-of-range cast.
    if (std::isnan(*d)) return 0;
    // The largest int64_t, 2^63 - 1, rounds up to 2^63 as a double, so >= is needed to catch 2^63
    // itself, which does not fit.
    if (*d >= static_cast<double>(std::numeric_limits<int64_t>::max())) return std::numeric_limits<int64_t>::max();
    if (*d <= static_cast<double>(std::numeric_limits<int64_t>::min())) return std::numeric_limits<int64_t>::min();
    // The cast drops the fraction: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<int64_t>(*d);
  }
  return 0;
}

double Value::AsDouble() const {
  if (const auto* n = std::get_if<int64_t>(&data_)) return static_cast<double>(*n);
  if (const auto* d = std::get_if<double>(&data_)) return *d;
  return 0;
}

bool Value::AsBool() const {
  if (const auto* b = std::get_if<bool>(&data_)) return *b;
  return false;
}

const ValueList& Value::AsList() const {
  if (const auto* l = std::get_if<std::shared_ptr<const ValueList>>(&data_)) return **l;
  return EmptyList();
}

const ValueMap& Value::AsMap() const {
  if (const auto* m = std::get_if<std::shared_ptr<const ValueMap>>(&data_)) return **m;
  return EmptyMap();
}

std::vector<std::string> Value::AsStringList() const {
  std::vector<std::string> out;
  // An item that is not a string becomes "" rather than being left out, so positions and length
  // stay the same.
  for (const auto& item : AsList()) out.push_back(item.AsString());
  return out;
}

std::map<std::string, std::string> Value::AsStringMap() const {
  std::map<std::string, std::string> out;
  for (const auto& [key, item] : AsMap()) out.emplace(key, item.AsString());
  return out;
}

const Value& Value::Get(const std::string& key) const {
  if (kind_ != Kind::Map && kind_ != Kind::Object) return NullValue();
  const auto& m = AsMap();
  auto it = m.find(key);
  // The reference points into the shared map and is valid only while some value still holds that
  // map.
  return it == m.end() ? NullValue() : it->second;
}

namespace {

// Compares the pointers, not the contents, and is false unless both sides hold this container
// type.
template <typename Held, typename Data>
bool SameShared(const Data& a, const Data& b) {
  const auto* x = std::get_if<std::shared_ptr<const Held>>(&a);
  const auto* y = std::get_if<std::shared_ptr<const Held>>(&b);
  return x && y && *x == *y;
}

}  // namespace

bool Value::operator==(const Value& other) const {
  // A map and an object with the same entries therefore differ, though both hold a ValueMap.
  if (kind_ != other.kind_) return false;
  // Values never change once made: a list or map shared is equal to itself.
  if (SameShared<ValueMap>(data_, other.data_) || SameShared<ValueList>(data_, other.data_)) return true;
  switch (kind_) {
    case Kind::Null:
    case Kind::Unknown: return true;
    case Kind::String: return AsString() == other.AsString();
    case Kind::Number: {
      // 3 and 3.0 are the same number to the host.
      const auto* a = std::get_if<int64_t>(&data_);
      const auto* b = std::get_if<int64_t>(&other.data_);
      // Two integers are compared exactly, since 2^53 and 2^53 + 1 would be equal as doubles.
      if (a && b) return *a == *b;
      return AsDouble() == other.AsDouble();
    }
    case Kind::Bool: return AsBool() == other.AsBool();
    case Kind::List: return AsList() == other.AsList();
    case Kind::Map:
    case Kind::Object: return AsMap() == other.AsMap();
  }
  return false;
}

}  // namespace tfplugin
