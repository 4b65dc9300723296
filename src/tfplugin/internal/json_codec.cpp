#include "tfplugin/internal/json_codec.hpp"

#include <charconv>
#include <cstdint>
#include <optional>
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
  // In the block's order, which is the map's: each goes in at the end.
  for (const auto& attr : block.attributes) {
    auto it = j.find(attr.name);
    if (it == j.end()) {
      attributes.emplace_hint(attributes.end(), attr.name, Value());
      continue;
    }
    auto v = FromAttribute(*it, attr);
    if (!v) return Prefixed(std::move(v), attr.name);
    attributes.emplace_hint(attributes.end(), attr.name, std::move(*v));
  }
  return Value::Object(std::move(attributes));
}

// Reads the form the host stores state in straight into values, without a
// document in between: objects with the block's attribute names, strings
// of plain characters, whole numbers, booleans and nulls. Anything else (an
// escape beyond the short ones, a character beyond ASCII, a fraction or an
// exponent, an integer beyond 64 bits, a name the block lacks or one given
// twice, a value of another type, malformed text) ends the reading with
// nullopt, and the document parser below reads the text instead, with its
// own rules and errors.
class StoredStateReader {
 public:
  explicit StoredStateReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  std::optional<Value> Document(const Block& block) {
    auto value = ObjectOf(block);
    SkipSpace();
    if (!value || p_ != end_) return std::nullopt;
    return value;
  }

 private:
  void SkipSpace() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  bool Take(char c) {
    SkipSpace();
    if (p_ == end_ || *p_ != c) return false;
    ++p_;
    return true;
  }

  bool Word(std::string_view word) {
    SkipSpace();
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
    p_ += word.size();
    return true;
  }

  std::optional<std::string> String() {
    if (!Take('"')) return std::nullopt;
    std::string out;
    const char* run = p_;
    while (p_ != end_) {
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        out.append(run, p_);
        ++p_;
        return out;
      }
      if (c < 0x20 || c >= 0x80) return std::nullopt;
      if (c != '\\') {
        ++p_;
        continue;
      }
      out.append(run, p_);
      if (++p_ == end_) return std::nullopt;
      switch (*p_) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        default: return std::nullopt;
      }
      run = ++p_;
    }
    return std::nullopt;
  }

  std::optional<Value> Integer() {
    SkipSpace();
    const char* start = p_;
    if (p_ != end_ && *p_ == '-') ++p_;
    const char* digits = p_;
    while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    if (p_ == digits || (*digits == '0' && p_ - digits > 1)) return std::nullopt;
    if (p_ != end_ && (*p_ == '.' || *p_ == 'e' || *p_ == 'E')) return std::nullopt;
    int64_t n = 0;
    auto [stop, ec] = std::from_chars(start, p_, n);
    if (ec != std::errc() || stop != p_) return std::nullopt;
    return Value(n);
  }

  std::optional<Value> Primitive(Schema::Type type) {
    if (Word("null")) return Value();
    switch (type) {
      case Schema::Type::String: {
        auto s = String();
        if (!s) return std::nullopt;
        return Value(std::move(*s));
      }
      case Schema::Type::Int: return Integer();
      case Schema::Type::Bool:
        if (Word("true")) return Value(true);
        if (Word("false")) return Value(false);
        return std::nullopt;
      default: return std::nullopt;
    }
  }

  std::optional<Value> AttributeOf(const Attribute& attr) {
    if (Word("null")) return Value();
    if (attr.nesting == Nesting::Single) return ObjectOf(*attr.block);
    if (attr.HoldsObjects() || attr.decl.type == Schema::Type::List) {
      if (!Take('[')) return std::nullopt;
      ValueList items;
      if (Take(']')) return Value::List(std::move(items));
      do {
        auto item = attr.HoldsObjects() ? ObjectOf(*attr.block) : Primitive(attr.decl.elemType);
        if (!item) return std::nullopt;
        items.push_back(std::move(*item));
      } while (Take(','));
      if (!Take(']')) return std::nullopt;
      return Value::List(std::move(items));
    }
    if (attr.decl.type == Schema::Type::Map) {
      if (!Take('{')) return std::nullopt;
      ValueMap entries;
      if (Take('}')) return Value::Map(std::move(entries));
      do {
        auto key = String();
        if (!key || !Take(':')) return std::nullopt;
        auto item = Primitive(attr.decl.elemType);
        if (!item || !entries.emplace(std::move(*key), std::move(*item)).second) return std::nullopt;
      } while (Take(','));
      if (!Take('}')) return std::nullopt;
      return Value::Map(std::move(entries));
    }
    return Primitive(attr.decl.type);
  }

  std::optional<Value> ObjectOf(const Block& block) {
    if (Word("null")) return Value();
    if (!Take('{')) return std::nullopt;
    const auto& declared = block.attributes;
    ValueMap attributes;
    if (!Take('}')) {
      // The host writes names in order, the block's and the map's: each
      // is then the next attribute and goes in at the end of the map.
      std::size_t next = 0;
      do {
        auto name = String();
        if (!name || !Take(':')) return std::nullopt;
        const Attribute* attr =
            next < declared.size() && declared[next].name == *name ? &declared[next] : block.Find(*name);
        if (!attr) return std::nullopt;
        next = static_cast<std::size_t>(attr - declared.data()) + 1;
        auto value = AttributeOf(*attr);
        if (!value) return std::nullopt;
        auto before = attributes.size();
        attributes.emplace_hint(attributes.end(), attr->name, std::move(*value));
        if (attributes.size() == before) return std::nullopt;
      } while (Take(','));
      if (!Take('}')) return std::nullopt;
    }
    if (attributes.size() != declared.size()) {
      for (const auto& attr : declared) attributes.try_emplace(attr.name, Value());
    }
    return Value::Object(std::move(attributes));
  }

  const char* p_;
  const char* end_;
};

}  // namespace

std::expected<Value, std::string> DecodeJson(const Block& block, std::string_view text) {
  if (auto read = StoredStateReader(text).Document(block)) return std::move(*read);
  json parsed = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return std::unexpected(std::string("malformed JSON"));
  return FromObject(parsed, block);
}

}  // namespace tfplugin::internal
