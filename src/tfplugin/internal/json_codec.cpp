#include "tfplugin/internal/json_codec.hpp"

#include <nlohmann/json.hpp>

namespace tfplugin::internal {

namespace {

using nlohmann::json;

std::expected<Value, std::string> Mismatch(const char* expected) {
  return std::unexpected(std::string("expected ") + expected);
}

std::expected<Value, std::string> Prefixed(std::expected<Value, std::string> r, const std::string& step) {
  if (!r) return std::unexpected(step + ": " + r.error());
  return r;
}

std::expected<Value, std::string> FromPrimitive(const json& j, Schema::Type t) {
  if (j.is_null()) return Value();
  switch (t) {
    case Schema::Type::String:
      if (!j.is_string()) return Mismatch("a string");
      return Value(j.get<std::string>());
    case Schema::Type::Int:
      if (j.is_number_unsigned()) {
        const auto u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(INT64_MAX)) return Value(static_cast<double>(u));
        return Value(static_cast<int64_t>(u));
      }
      if (j.is_number_integer()) return Value(j.get<int64_t>());
      if (j.is_number_float()) return Value(j.get<double>());
      return Mismatch("a number");
    case Schema::Type::Bool:
      if (!j.is_boolean()) return Mismatch("a boolean");
      return Value(j.get<bool>());
    default: return Mismatch("a primitive value");
  }
}

std::expected<Value, std::string> FromObject(const json& j, const Block& block);

std::expected<Value, std::string> FromAttribute(const json& j, const Attribute& attr) {
  if (j.is_null()) return Value();
  if (attr.nesting == Nesting::Single) return FromObject(j, *attr.block);
  if (attr.HoldsObjects() || attr.decl.type == Schema::Type::List) {
    if (!j.is_array()) return Mismatch("a list");
    ValueList items;
    for (size_t i = 0; i < j.size(); ++i) {
      auto item = attr.HoldsObjects() ? FromObject(j[i], *attr.block) : FromPrimitive(j[i], attr.decl.elemType);
      if (!item) return Prefixed(std::move(item), std::to_string(i));
      items.push_back(std::move(*item));
    }
    return Value::List(std::move(items));
  }
  if (attr.decl.type == Schema::Type::Map) {
    if (!j.is_object()) return Mismatch("a map");
    ValueMap entries;
    for (const auto& [key, item] : j.items()) {
      auto v = FromPrimitive(item, attr.decl.elemType);
      if (!v) return Prefixed(std::move(v), key);
      entries.emplace(key, std::move(*v));
    }
    return Value::Map(std::move(entries));
  }
  return FromPrimitive(j, attr.decl.type);
}

std::expected<Value, std::string> FromObject(const json& j, const Block& block) {
  if (j.is_null()) return Value();
  if (!j.is_object()) return Mismatch("an object");
  ValueMap attributes;
  for (const auto& attr : block.attributes) {
    auto it = j.find(attr.name);
    if (it == j.end()) {
      attributes.emplace(attr.name, Value());
      continue;
    }
    auto v = FromAttribute(*it, attr);
    if (!v) return Prefixed(std::move(v), attr.name);
    attributes.emplace(attr.name, std::move(*v));
  }
  return Value::Object(std::move(attributes));
}

}  // namespace

std::expected<Value, std::string> DecodeJson(const Block& block, std::string_view text) {
  json parsed = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return std::unexpected(std::string("malformed JSON"));
  return FromObject(parsed, block);
}

}  // namespace tfplugin::internal
