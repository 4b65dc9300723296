#include "tfplugin/internal/json_codec.hpp"

#include <cstdint>
#include <optional>
#include <vector>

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

// Builds the values from the JSON library's SAX events as they come, guided
// by the block, without a document in between. It takes exactly what the
// document path above takes: a value of a type that path would reject ends
// the reading (Mismatch), and the text is then read by the document path,
// whose errors name the attribute in the block's order. Malformed text is
// the same parser's finding on either path.
class StateSaxReader {
 public:
  // Stored state nests a few deep (an object, a list of blocks, an object
  // in it); room for four frames stays below the size at which malloc
  // first consolidates its free chunks, which costs more than the rest of
  // the reader's allocations.
  explicit StateSaxReader(const Block& root) : root_(root) { stack_.reserve(4); }

  bool Malformed() const { return malformed_; }
  Value Take() { return std::move(result_); }

  bool null() { return Skipped() || Deliver(Value()); }
  bool boolean(bool b) { return Skipped() || (Expected() == Schema::Type::Bool ? Deliver(Value(b)) : Mismatch()); }
  bool number_integer(int64_t n) {
    return Skipped() || (Expected() == Schema::Type::Int ? Deliver(Value(n)) : Mismatch());
  }
  bool number_unsigned(uint64_t u) {
    if (Skipped()) return true;
    if (Expected() != Schema::Type::Int) return Mismatch();
    if (u > static_cast<uint64_t>(INT64_MAX)) return Deliver(Value(static_cast<double>(u)));
    return Deliver(Value(static_cast<int64_t>(u)));
  }
  // The double is the library's own reading of the text, as the document
  // holds it; integers beyond 64 bits come here too, on both paths.
  bool number_float(double d, const std::string& /*text*/) {
    return Skipped() || (Expected() == Schema::Type::Int ? Deliver(Value(d)) : Mismatch());
  }
  bool string(std::string& s) {
    return Skipped() || (Expected() == Schema::Type::String ? Deliver(Value(std::string(s))) : Mismatch());
  }
  bool binary(json::binary_t& /*b*/) { return Mismatch(); }  // JSON text has none

  bool start_object(std::size_t /*size*/) {
    if (StartSkipped()) return true;
    const Slot slot = Next();
    if (slot.object) {
      stack_.push_back(Frame{.kind = Frame::Kind::Object, .block = slot.object});
      return true;
    }
    if (slot.attr && slot.attr->decl.type == Schema::Type::Map && !slot.attr->HoldsObjects() &&
        slot.attr->nesting != Nesting::Single) {
      stack_.push_back(Frame{.kind = Frame::Kind::Map, .attr = slot.attr});
      return true;
    }
    return Mismatch();
  }

  bool key(std::string& name) {
    if (skipDepth_ > 0) return true;
    Frame& top = stack_.back();
    if (top.kind == Frame::Kind::Map) {
      top.key = name;
      return true;
    }
    const auto& declared = top.block->attributes;
    const Attribute* attr =
        top.next < declared.size() && declared[top.next].name == name ? &declared[top.next] : top.block->Find(name);
    top.current = attr;
    if (!attr) skipNext_ = true;  // an attribute the block no longer has
    return true;
  }

  bool end_object() {
    if (EndSkipped()) return true;
    Frame& top = stack_.back();
    Value v;
    if (top.kind == Frame::Kind::Map) {
      v = Value::Map(std::move(top.entries));
    } else {
      if (top.entries.size() != top.block->attributes.size()) {
        for (const auto& attr : top.block->attributes) top.entries.try_emplace(attr.name, Value());
      }
      v = Value::Object(std::move(top.entries));
    }
    stack_.pop_back();
    return Deliver(std::move(v));
  }

  bool start_array(std::size_t /*size*/) {
    if (StartSkipped()) return true;
    const Slot slot = Next();
    if (slot.attr && slot.attr->nesting != Nesting::Single &&
        (slot.attr->HoldsObjects() || slot.attr->decl.type == Schema::Type::List)) {
      stack_.push_back(Frame{.kind = Frame::Kind::List, .attr = slot.attr});
      return true;
    }
    return Mismatch();
  }

  bool end_array() {
    if (EndSkipped()) return true;
    Value v = Value::List(std::move(stack_.back().items));
    stack_.pop_back();
    return Deliver(std::move(v));
  }

  bool parse_error(std::size_t /*position*/, const std::string& /*token*/, const nlohmann::detail::exception& /*e*/) {
    malformed_ = true;
    return false;
  }

 private:
  struct Frame {
    enum class Kind { Object, List, Map } kind;
    const Block* block = nullptr;       // Object: its block
    const Attribute* attr = nullptr;    // List, Map: the attribute they are the value of
    const Attribute* current = nullptr; // Object: the attribute of the last name read
    std::size_t next = 0;               // Object: the index after the last attribute put in
    ValueMap entries;                   // Object, Map
    ValueList items;                    // List
    std::string key;                    // Map: the last key read
  };

  // What the next value is read as: an object of a block, an attribute's
  // value (primitive, list or map), or a primitive of a type.
  struct Slot {
    const Block* object = nullptr;
    const Attribute* attr = nullptr;
    std::optional<Schema::Type> primitive;
  };

  Slot Next() const {
    if (stack_.empty()) return Slot{.object = &root_};
    const Frame& top = stack_.back();
    switch (top.kind) {
      case Frame::Kind::Object:
        if (top.current->nesting == Nesting::Single) return Slot{.object = top.current->block.get()};
        return Slot{.attr = top.current};
      case Frame::Kind::List:
        if (top.attr->HoldsObjects()) return Slot{.object = top.attr->block.get()};
        return Slot{.primitive = top.attr->decl.elemType};
      case Frame::Kind::Map: return Slot{.primitive = top.attr->decl.elemType};
    }
    return Slot{};
  }

  // The primitive type a scalar may have here; nullopt where only null is
  // taken (an object, a list, a map, or a primitive of a type that is none).
  std::optional<Schema::Type> Expected() const {
    const Slot slot = Next();
    std::optional<Schema::Type> t = slot.primitive;
    if (slot.attr && !slot.attr->HoldsObjects() && slot.attr->decl.type != Schema::Type::List &&
        slot.attr->decl.type != Schema::Type::Map) {
      t = slot.attr->decl.type;
    }
    if (t && (*t == Schema::Type::String || *t == Schema::Type::Int || *t == Schema::Type::Bool)) return t;
    return std::nullopt;
  }

  // A scalar inside or as the value of an attribute the block lacks.
  bool Skipped() {
    if (skipDepth_ > 0) return true;
    if (!skipNext_) return false;
    skipNext_ = false;
    return true;
  }
  bool StartSkipped() {
    if (skipDepth_ > 0 || skipNext_) {
      skipNext_ = false;
      ++skipDepth_;
      return true;
    }
    return false;
  }
  bool EndSkipped() {
    if (skipDepth_ == 0) return false;
    --skipDepth_;
    return true;
  }

  bool Mismatch() { return false; }

  // A finished value goes into what holds it.
  bool Deliver(Value v) {
    if (stack_.empty()) {
      result_ = std::move(v);
      return true;
    }
    Frame& top = stack_.back();
    switch (top.kind) {
      case Frame::Kind::List: top.items.push_back(std::move(v)); break;
      case Frame::Kind::Map: top.entries.insert_or_assign(top.key, std::move(v)); break;
      case Frame::Kind::Object: {
        // The block and the map are both ordered by name: an attribute after
        // every one put in so far goes in at the end. One given again
        // replaces the first, as in the document.
        const auto index = static_cast<std::size_t>(top.current - top.block->attributes.data());
        if (index >= top.next) {
          top.entries.emplace_hint(top.entries.end(), top.current->name, std::move(v));
          top.next = index + 1;
        } else {
          top.entries.insert_or_assign(top.current->name, std::move(v));
        }
        break;
      }
    }
    return true;
  }

  const Block& root_;
  std::vector<Frame> stack_;
  Value result_;
  std::size_t skipDepth_ = 0;
  bool skipNext_ = false;
  bool malformed_ = false;
};

}  // namespace

std::optional<std::expected<Value, std::string>> DecodeJsonBySax(const Block& block, std::string_view text) {
  StateSaxReader reader(block);
  if (json::sax_parse(text.data(), text.data() + text.size(), &reader)) return reader.Take();
  if (reader.Malformed()) return std::unexpected(std::string("malformed JSON"));
  return std::nullopt;
}

std::expected<Value, std::string> DecodeJsonByDocument(const Block& block, std::string_view text) {
  json parsed = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return std::unexpected(std::string("malformed JSON"));
  return FromObject(parsed, block);
}

std::expected<Value, std::string> DecodeJson(const Block& block, std::string_view text) {
  if (auto read = DecodeJsonBySax(block, text)) return std::move(*read);
  return DecodeJsonByDocument(block, text);
}

}  // namespace tfplugin::internal
