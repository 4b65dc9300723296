/*
 * Answers questions about native values known only through their descriptors: what their holders
 * contain, whether they count as absent, and which text names them. The descriptor's kind selects
 * the operation to call, and exact type matches through As cover the leaves that can be empty
 * themselves.
 */
#include "runtime/bindings/native_values.hpp"

#include "runtime/data/scalar_values.hpp"

#include <cstdint>
#include <memory>

#include "runtime/data/struct_value.hpp"

namespace plix::bindings::native_values {

NativeRef Unwrap(NativeRef value) {
  // Each turn removes one holder, so nested ones come off too. The result points into the original
  // value and must not outlive it.
  while (value.Type() && value.Type()->kind == NativeKind::Holder) {
    const void* content = value.Type()->get(value.Address());
    if (!content) return {};
    value = NativeRef(value.Type()->content(), content);
  }
  return value;
}

std::optional<data::DataValuePtr> DataValueOf(NativeRef value) {
  if (const auto* v = value.As<data::DataValuePtr>()) return *v;
  if (const auto* v = value.As<std::shared_ptr<data::StructValue>>()) return data::DataValuePtr(*v);
  if (const auto* v = value.As<std::shared_ptr<data::ErrorValue>>()) return data::DataValuePtr(*v);
  return std::nullopt;
}

bool IsAbsent(NativeRef value) {
  // Must come first, as the next line dereferences the type.
  if (value.IsAbsent()) return true;
  const NativeType& type = *value.Type();
  switch (type.kind) {
    case NativeKind::Holder: return type.get(value.Address()) == nullptr;
    case NativeKind::Sequence:
    case NativeKind::Set:
    case NativeKind::Map: return type.size(value.Address()) == 0;
    default: break;
  }
  // Byte sequences have kind Value, so the switch does not catch them.
  if (const auto* bytes = value.As<data::Bytes>()) return bytes->empty();
  if (auto ref = DataValueOf(value)) return *ref == nullptr;
  // Other leaves count as present, even 0 or false.
  return false;
}

std::string_view TypeNameOf(NativeRef value) {
  if (value.IsAbsent()) return "nil";
  if (auto ref = DataValueOf(value); ref && !*ref) return "nil";
  return value.Type()->name;
}

std::string KeyText(NativeRef key) {
  // An optional holding 7 gives "7"; an empty one ends as "nil".
  key = Unwrap(key);
  if (const auto* s = key.As<std::string>()) return *s;
  if (const auto* i = key.As<std::int64_t>()) return std::to_string(*i);
  if (key.Type() && key.Type()->kind == NativeKind::Enumeration) return std::string(key.Type()->text(key.Address()));
  return std::string(TypeNameOf(key));
}

}  // namespace plix::bindings::native_values
