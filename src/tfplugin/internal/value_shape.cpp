/*
 * Rebuilds values so that they fit a block's attributes, in two directions. The ZeroFilled family
 * replaces null and unknown parts with zero values and returns a result in every case, while the
 * Conform family checks and converts, and gives an error text at the first misfit. Both recurse
 * through nested blocks: the function for an attribute calls the one for an object, which calls
 * back for each attribute of the block. UnknownsAsNull needs no schema and follows the value's own
 * structure. Nothing is changed in place and no state is kept between calls.
 */
#include "tfplugin/internal/value_shape.hpp"

#include <charconv>
#include <cstdio>

#include "tfplugin/internal/attribute_cursor.hpp"

namespace tfplugin::internal {

namespace {

// The switch has no default label, so a compiler can warn when a new type lacks a case; a number
// outside the enumeration ends as a null value.
Value ZeroPrimitive(Schema::Type type) {
  switch (type) {
    case Schema::Type::String: return Value("");
    case Schema::Type::Int: return Value(int64_t{0});
    case Schema::Type::Bool: return Value(false);
    case Schema::Type::List: return Value::List({});
    case Schema::Type::Map: return Value::Map({});
  }
  return Value();
}

Value ZeroFilledPrimitive(Schema::Type type, const Value& v) {
  return v.IsNull() || v.IsUnknown() ? ZeroPrimitive(type) : v;
}

// A whole number prints without fraction or exponent, so 3.0 becomes "3". Other numbers get 17
// significant digits, enough to read the same double back, at the price of texts such as
// "0.10000000000000001" for 0.1.
std::string NumberText(const Value& v) {
  if (v.AsDouble() == static_cast<double>(v.AsInt())) return std::to_string(v.AsInt());
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.17g", v.AsDouble());
  return buf;
}

const char* TypeName(Schema::Type type) {
  switch (type) {
    case Schema::Type::String: return "a string";
    case Schema::Type::Int: return "an integer";
    case Schema::Type::Bool: return "a boolean";
    case Schema::Type::List: return "a list";
    case Schema::Type::Map: return "a map";
  }
  return "a value";
}

// Null and unknown pass through for every type. Strings accept numbers and booleans, and integers
// and booleans accept their text form, but a number never becomes a boolean or the reverse.
std::expected<Value, std::string> ConformPrimitive(Schema::Type type, const Value& v) {
  if (v.IsNull() || v.IsUnknown()) return v;
  switch (type) {
    case Schema::Type::String:
      if (v.kind() == Value::Kind::String) return v;
      if (v.kind() == Value::Kind::Number) return Value(NumberText(v));
      if (v.kind() == Value::Kind::Bool) return Value(v.AsBool() ? "true" : "false");
      break;
    case Schema::Type::Int:
      if (v.kind() == Value::Kind::Number) return v;
      if (v.kind() == Value::Kind::String) {
        const std::string& s = v.AsString();
        int64_t n = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
        // The whole text must be the number: "12" gives 12, while "12px" stops early and is
        // refused. Leading spaces, a plus sign and values beyond 64 bits fail as well.
        if (ec == std::errc() && end == s.data() + s.size() && !s.empty()) return Value(n);
      }
      break;
    case Schema::Type::Bool:
      if (v.kind() == Value::Kind::Bool) return v;
      if (v.kind() == Value::Kind::String && (v.AsString() == "true" || v.AsString() == "false")) {
        return Value(v.AsString() == "true");
      }
      break;
    default: break;
  }
  return std::unexpected(std::string("expected ") + TypeName(type));
}

std::expected<Value, std::string> ConformObject(const Block& block, const Value& v) {
  if (v.IsNull() || v.IsUnknown()) return v;
  if (v.kind() != Value::Kind::Object && v.kind() != Value::Kind::Map) {
    return std::unexpected(std::string("expected an object"));
  }
  // Extra keys are looked for first, because the loop below walks the block's attributes and would
  // drop them silently.
  for (const auto& [key, item] : v.AsMap()) {
    if (!block.Find(key)) return std::unexpected("unknown attribute \"" + key + "\"");
  }
  ValueMap out;
  AttributeCursor values(v);
  for (const auto& attr : block.attributes) {
    auto conformed = Conform(attr, values.At(attr.name));
    if (!conformed) return std::unexpected(attr.name + ": " + conformed.error());
    out.emplace_hint(out.end(), attr.name, std::move(*conformed));
  }
  return Value::Object(std::move(out));
}

}  // namespace

Value ZeroObject(const Block& block, const Value& object) {
  ValueMap out;
  AttributeCursor values(object);
  for (const auto& attr : block.attributes)
    out.emplace_hint(out.end(), attr.name, ZeroFilled(attr, values.At(attr.name)));
  return Value::Object(std::move(out));
}

// The value must already have the attribute's shape, since lists and maps are read without a check
// of their kind.
Value ZeroFilled(const Attribute& attr, const Value& value) {
  // A single nested object is filled even when it is null or unknown, so a reader finds its
  // attributes at zero instead of a null object.
  if (attr.nesting == Nesting::Single) return ZeroObject(*attr.block, value);
  const bool absent = value.IsNull() || value.IsUnknown();
  if (attr.HoldsObjects()) {
    ValueList items;
    if (!absent) {
      for (const auto& item : value.AsList()) items.push_back(ZeroObject(*attr.block, item));
    }
    return Value::List(std::move(items));
  }
  switch (attr.decl.type) {
    case Schema::Type::List: {
      ValueList items;
      if (!absent) {
        for (const auto& item : value.AsList()) items.push_back(ZeroFilledPrimitive(attr.decl.elemType, item));
      }
      return Value::List(std::move(items));
    }
    case Schema::Type::Map: {
      ValueMap entries;
      if (!absent) {
        for (const auto& [key, item] : value.AsMap()) {
          entries.emplace_hint(entries.end(), key, ZeroFilledPrimitive(attr.decl.elemType, item));
        }
      }
      return Value::Map(std::move(entries));
    }
    default: return ZeroFilledPrimitive(attr.decl.type, value);
  }
}

Value UnknownsAsNull(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Unknown: return Value();
    case Value::Kind::List: {
      // A list without unknowns is returned as it is; only one that holds an unknown somewhere is
      // rebuilt. The same holds for maps and objects below.
      if (value.IsWhollyKnown()) return value;
      ValueList items;
      for (const auto& item : value.AsList()) items.push_back(UnknownsAsNull(item));
      return Value::List(std::move(items));
    }
    case Value::Kind::Map:
    case Value::Kind::Object: {
      if (value.IsWhollyKnown()) return value;
      ValueMap entries;
      for (const auto& [key, item] : value.AsMap()) entries.emplace_hint(entries.end(), key, UnknownsAsNull(item));
      // The kind is kept, so that an object does not come back as a map.
      return value.kind() == Value::Kind::Map ? Value::Map(std::move(entries)) : Value::Object(std::move(entries));
    }
    default: return value;
  }
}

bool IsZeroOrNull(const Attribute& attr, const Value& value) {
  if (value.IsNull()) return true;
  // This must come before the comparison: zero filling would turn an unknown string into "" and
  // make it look equal to the zero value, though it may still become anything.
  if (!value.IsWhollyKnown()) return false;
  // Both sides are filled, so an object whose attributes are partly null and partly zero counts as
  // zero too.
  return ZeroFilled(attr, value) == ZeroFilled(attr, Value());
}

// Each level puts its place in front of the error from below: a bad `port` in the second block of
// a list reads "element 1: port: expected an integer". Elements count from 0.
std::expected<Value, std::string> Conform(const Attribute& attr, const Value& value) {
  if (value.IsNull() || value.IsUnknown()) return value;
  if (attr.nesting == Nesting::Single) return ConformObject(*attr.block, value);
  if (attr.HoldsObjects() || attr.decl.type == Schema::Type::List) {
    if (value.kind() != Value::Kind::List) return std::unexpected(std::string("expected a list"));
    ValueList items;
    for (size_t i = 0; i < value.AsList().size(); ++i) {
      const Value& item = value.AsList()[i];
      auto conformed =
          attr.HoldsObjects() ? ConformObject(*attr.block, item) : ConformPrimitive(attr.decl.elemType, item);
      if (!conformed) return std::unexpected("element " + std::to_string(i) + ": " + conformed.error());
      items.push_back(std::move(*conformed));
    }
    return Value::List(std::move(items));
  }
  if (attr.decl.type == Schema::Type::Map) {
    if (value.kind() != Value::Kind::Map && value.kind() != Value::Kind::Object) {
      return std::unexpected(std::string("expected a map"));
    }
    ValueMap entries;
    for (const auto& [key, item] : value.AsMap()) {
      auto conformed = ConformPrimitive(attr.decl.elemType, item);
      if (!conformed) return std::unexpected("key \"" + key + "\": " + conformed.error());
      entries.emplace_hint(entries.end(), key, std::move(*conformed));
    }
    return Value::Map(std::move(entries));
  }
  return ConformPrimitive(attr.decl.type, value);
}

}  // namespace tfplugin::internal
