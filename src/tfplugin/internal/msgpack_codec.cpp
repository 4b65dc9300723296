#include "tfplugin/internal/msgpack_codec.hpp"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <msgpack.hpp>

#include "tfplugin/internal/attribute_cursor.hpp"

namespace tfplugin::internal {

namespace {

// Packs straight into the string the message carries.
struct StringSink {
  std::string bytes;
  void write(const char* data, std::size_t size) { bytes.append(data, size); }
};

using Packer = msgpack::packer<StringSink>;

// An encoding error names where it happened; the path grows outwards.
struct EncodeError {
  std::string message;
};

void PackUnknown(Packer& pk) {
  static constexpr char kZero = 0;
  pk.pack_ext(1, 0);
  pk.pack_ext_body(&kZero, 1);
}

// The float64 form, written directly: msgpack-c's pack_double turns integral
// doubles into integers and converts 2^64 (a number the host sent as
// uint64's maximum, read as a double) to uint64_t, which is undefined.
void PackFloat64(Packer& pk, double d) {
  uint64_t bits = 0;
  std::memcpy(&bits, &d, sizeof bits);
  char bytes[9] = {static_cast<char>(0xcb)};
  for (int i = 0; i < 8; ++i) bytes[1 + i] = static_cast<char>(bits >> (56 - 8 * i));
  pk.pack_bin_body(bytes, sizeof bytes);  // appends the bytes as they are
}

void PackString(Packer& pk, const std::string& s) {
  pk.pack_str(static_cast<uint32_t>(s.size()));
  pk.pack_str_body(s.data(), static_cast<uint32_t>(s.size()));
}

std::expected<void, EncodeError> PackObject(Packer& pk, const Block& block, const Value& v);

std::expected<void, EncodeError> PackPrimitive(Packer& pk, Schema::Type type, const Value& v) {
  if (v.IsUnknown()) {
    PackUnknown(pk);
    return {};
  }
  if (v.IsNull()) {
    pk.pack_nil();
    return {};
  }
  switch (type) {
    case Schema::Type::String:
      if (v.kind() != Value::Kind::String) break;
      PackString(pk, v.AsString());
      return {};
    case Schema::Type::Int:
      if (v.kind() != Value::Kind::Number) break;
      if (v.AsDouble() == static_cast<double>(v.AsInt())) {
        pk.pack_int64(v.AsInt());
      } else {
        PackFloat64(pk, v.AsDouble());
      }
      return {};
    case Schema::Type::Bool:
      if (v.kind() != Value::Kind::Bool) break;
      if (v.AsBool()) {
        pk.pack_true();
      } else {
        pk.pack_false();
      }
      return {};
    default: break;
  }
  return std::unexpected(EncodeError{"value of the wrong type"});
}

std::expected<void, EncodeError> Prefixed(std::expected<void, EncodeError> r, const std::string& step) {
  if (!r) r.error().message = step + ": " + r.error().message;
  return r;
}

std::expected<void, EncodeError> PackAttribute(Packer& pk, const Attribute& attr, const Value& v) {
  if (v.IsUnknown()) {
    PackUnknown(pk);
    return {};
  }
  if (attr.nesting == Nesting::Single) return PackObject(pk, *attr.block, v);
  if (v.IsNull()) {
    // The host never has a null list of blocks: absent blocks are no blocks.
    if (attr.nesting == Nesting::List) {
      pk.pack_array(0);
    } else {
      pk.pack_nil();
    }
    return {};
  }
  if (attr.HoldsObjects() || attr.decl.type == Schema::Type::List) {
    if (v.kind() != Value::Kind::List) return std::unexpected(EncodeError{"expected a list"});
    const auto& items = v.AsList();
    pk.pack_array(static_cast<uint32_t>(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
      auto r =
          attr.HoldsObjects() ? PackObject(pk, *attr.block, items[i]) : PackPrimitive(pk, attr.decl.elemType, items[i]);
      if (!r) return Prefixed(std::move(r), std::to_string(i));
    }
    return {};
  }
  if (attr.decl.type == Schema::Type::Map) {
    if (v.kind() != Value::Kind::Map && v.kind() != Value::Kind::Object) {
      return std::unexpected(EncodeError{"expected a map"});
    }
    pk.pack_map(static_cast<uint32_t>(v.AsMap().size()));
    for (const auto& [key, item] : v.AsMap()) {
      PackString(pk, key);
      auto r = PackPrimitive(pk, attr.decl.elemType, item);
      if (!r) return Prefixed(std::move(r), key);
    }
    return {};
  }
  return PackPrimitive(pk, attr.decl.type, v);
}

std::expected<void, EncodeError> PackObject(Packer& pk, const Block& block, const Value& v) {
  if (v.IsUnknown()) {
    PackUnknown(pk);
    return {};
  }
  if (v.IsNull()) {
    pk.pack_nil();
    return {};
  }
  if (v.kind() != Value::Kind::Object && v.kind() != Value::Kind::Map) {
    return std::unexpected(EncodeError{"expected an object"});
  }
  // The host requires exactly the block's attributes, no more, no fewer.
  pk.pack_map(static_cast<uint32_t>(block.attributes.size()));
  AttributeCursor values(v);
  for (const auto& attr : block.attributes) {
    PackString(pk, attr.name);
    auto r = PackAttribute(pk, attr, values.At(attr.name));
    if (!r) return Prefixed(std::move(r), attr.name);
  }
  return {};
}

// ---- decoding ----

using msgpack::object;
namespace type = msgpack::type;

constexpr std::size_t kMaxMsgpackNesting = 256;
// Room for a typical object's encoding, so that it is rarely grown.
constexpr std::size_t kEncodedReserve = 1024;

std::expected<Value, std::string> Mismatch(const char* expected) {
  return std::unexpected(std::string("expected ") + expected);
}

std::expected<Value, std::string> Prefixed(std::expected<Value, std::string> r, const std::string& step) {
  if (!r) return std::unexpected(step + ": " + r.error());
  return r;
}

std::string StringOf(const object& o) { return std::string(o.via.str.ptr, o.via.str.size); }

// Numbers may come as integers, floats, or decimal strings too large for both.
std::expected<Value, std::string> UnpackNumber(const object& o) {
  switch (o.type) {
    case type::POSITIVE_INTEGER:
      if (o.via.u64 > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        return Value(static_cast<double>(o.via.u64));
      }
      return Value(static_cast<int64_t>(o.via.u64));
    case type::NEGATIVE_INTEGER: return Value(o.via.i64);
    case type::FLOAT32:
    case type::FLOAT64: return Value(o.via.f64);
    case type::STR: {
      const std::string text = StringOf(o);
      int64_t n = 0;
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
      if (ec == std::errc() && end == text.data() + text.size()) return Value(n);
      char* stop = nullptr;
      const double d = std::strtod(text.c_str(), &stop);
      if (!text.empty() && stop == text.c_str() + text.size()) return Value(d);
      return Mismatch("a number");
    }
    default: return Mismatch("a number");
  }
}

std::expected<Value, std::string> UnpackPrimitive(const object& o, Schema::Type t) {
  if (o.type == type::EXT) return Value::Unknown();
  if (o.type == type::NIL) return Value();
  switch (t) {
    case Schema::Type::String:
      if (o.type != type::STR) return Mismatch("a string");
      return Value(StringOf(o));
    case Schema::Type::Int: return UnpackNumber(o);
    case Schema::Type::Bool:
      if (o.type != type::BOOLEAN) return Mismatch("a boolean");
      return Value(o.via.boolean);
    default: return Mismatch("a primitive value");
  }
}

std::expected<Value, std::string> UnpackObject(const object& o, const Block& block);

std::expected<Value, std::string> UnpackAttribute(const object& o, const Attribute& attr) {
  if (o.type == type::EXT) return Value::Unknown();
  if (o.type == type::NIL) return Value();
  if (attr.nesting == Nesting::Single) return UnpackObject(o, *attr.block);
  if (attr.HoldsObjects() || attr.decl.type == Schema::Type::List) {
    if (o.type != type::ARRAY) return Mismatch("a list");
    ValueList items;
    items.reserve(o.via.array.size);
    for (uint32_t i = 0; i < o.via.array.size; ++i) {
      const object& e = o.via.array.ptr[i];
      auto item = attr.HoldsObjects() ? UnpackObject(e, *attr.block) : UnpackPrimitive(e, attr.decl.elemType);
      if (!item) return Prefixed(std::move(item), std::to_string(i));
      items.push_back(std::move(*item));
    }
    return Value::List(std::move(items));
  }
  if (attr.decl.type == Schema::Type::Map) {
    if (o.type != type::MAP) return Mismatch("a map");
    ValueMap entries;
    for (uint32_t i = 0; i < o.via.map.size; ++i) {
      const auto& kv = o.via.map.ptr[i];
      if (kv.key.type != type::STR) return Mismatch("string map keys");
      auto item = UnpackPrimitive(kv.val, attr.decl.elemType);
      if (!item) return Prefixed(std::move(item), StringOf(kv.key));
      entries.emplace(StringOf(kv.key), std::move(*item));
    }
    return Value::Map(std::move(entries));
  }
  return UnpackPrimitive(o, attr.decl.type);
}

std::expected<Value, std::string> UnpackObject(const object& o, const Block& block) {
  if (o.type == type::EXT) return Value::Unknown();
  if (o.type == type::NIL) return Value();
  if (o.type != type::MAP) return Mismatch("an object");
  const auto& declared = block.attributes;
  ValueMap attributes;
  // The host writes an object's attributes ordered by name, as the block
  // holds them: each key is then the next attribute, and goes in at the end
  // of the map without a search. Any other order is read as well.
  std::size_t next = 0;
  for (uint32_t i = 0; i < o.via.map.size; ++i) {
    const auto& kv = o.via.map.ptr[i];
    if (kv.key.type != type::STR) return Mismatch("attribute names");
    const std::string_view name(kv.key.via.str.ptr, kv.key.via.str.size);
    const Attribute* attr = next < declared.size() && declared[next].name == name ? &declared[next] : block.Find(name);
    if (!attr) continue;  // not ours: a newer host's extra, dropped
    next = static_cast<std::size_t>(attr - declared.data()) + 1;
    auto item = UnpackAttribute(kv.val, *attr);
    if (!item) return Prefixed(std::move(item), std::string(name));
    attributes.emplace_hint(attributes.end(), attr->name, std::move(*item));
  }
  // Keys are unique and each is an attribute: as many as the block has means all.
  if (attributes.size() != declared.size()) {
    for (const auto& attr : declared) attributes.try_emplace(attr.name, Value());
  }
  return Value::Object(std::move(attributes));
}

}  // namespace

std::expected<std::string, std::string> EncodeMsgpack(const Block& block, const Value& object) {
  StringSink sink;
  sink.bytes.reserve(kEncodedReserve);
  Packer pk(sink);
  auto r = PackObject(pk, block, object);
  if (!r) return std::unexpected(r.error().message);
  return std::move(sink.bytes);
}

std::expected<Value, std::string> DecodeMsgpack(const Block& block, std::string_view bytes) {
  try {
    // Every element takes at least one byte (a map entry two), so no claimed
    // size can exceed what remains: the decoder never allocates for more
    // than the input could hold. Values nest no deeper than their schema.
    const std::size_t n = bytes.size();
    const msgpack::unpack_limit limits(n, n / 2, n, n, n, kMaxMsgpackNesting);
    std::size_t offset = 0;
    msgpack::object_handle handle = msgpack::unpack(bytes.data(), n, offset, nullptr, nullptr, limits);
    return UnpackObject(handle.get(), block);
  } catch (const std::exception& e) {
    return std::unexpected(std::string("malformed msgpack: ") + e.what());
  }
}

}  // namespace tfplugin::internal
