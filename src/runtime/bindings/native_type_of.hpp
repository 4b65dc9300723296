/*
 * Describes each C++ type by one static table of operations, so that conversion code can read and
 * fill values through void pointers without knowing their types. NativeTypeOf calls Make, which
 * picks a builder by the shape of the type; the builder starts from Base and adds the operations
 * its kind supports. Descriptors refer to other types by the address of NativeTypeOf, not by its
 * result, so a record that contains itself can be described without its initialization entering
 * itself again. A pointer handed to an operation must address an object of exactly the
 * descriptor's type.
 */
#pragma once

// NativeTypeOf<T>(): the descriptor of a C++ type, derived from the type
// itself and, for records, from the record's one table (kRecord).

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "runtime/bindings/native_type.hpp"

namespace plix::bindings {

class EnumerationBase;

namespace native_detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsSet : std::false_type {};
template <class T, class C, class A>
struct IsSet<std::set<T, C, A>> : std::true_type {};

template <class T>
struct IsMap : std::false_type {};
template <class K, class V, class C, class A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};

template <class T>
concept Record = requires { T::kRecord.fields; };

template <class T>
struct IsRecordPointer : std::false_type {};
// Only pointers to records match. A shared pointer to a type without a record table stays false
// here, and Make then describes it as a plain Value instead of a Holder.
template <Record R>
struct IsRecordPointer<std::shared_ptr<R>> : std::true_type {};

// Any shared pointer; used where the pointee may still be incomplete.
template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

template <class T>
concept Enumeration = std::is_base_of_v<EnumerationBase, T>;

// A byte sequence is a leaf value (BlobType), not a list of integers.
template <class T>
inline constexpr bool kIsByteSequence = std::is_same_v<T, std::vector<std::uint8_t>>;

std::string Demangle(const std::type_info& id);

template <class T>
std::string_view NameOf() {
  if constexpr (std::is_same_v<T, std::int64_t>) {
    return "int64";
  } else if constexpr (std::is_same_v<T, double>) {
    return "double";
  } else if constexpr (std::is_same_v<T, bool>) {
    return "bool";
  } else if constexpr (std::is_same_v<T, std::string>) {
    return "string";
  } else if constexpr (kIsByteSequence<T>) {
    return "bytes";
  } else if constexpr (requires { T::kNativeTypeName; }) {
    return T::kNativeTypeName;
  } else {
    // The function returns a view, so the demangled text needs storage that outlives the call; the
    // static keeps one string per type.
    static const std::string name = Demangle(typeid(T));
    return name;
  }
}

template <class T>
NativeBox Create() {
  // make_shared value-initializes, so a new int64 starts at 0 and a new container starts empty.
  return NativeBox(NativeTypeOf<T>(), std::make_shared<T>());
}

template <class T, NativeKind K>
NativeType Base() {
  NativeType t{.name = NameOf<T>(), .id = &typeid(T), .kind = K, .create = &Create<T>};
  // Names the type that stands for "T or nothing". An int64 gets std::optional<int64>, while a
  // vector, a holder or a shared pointer can already be empty and names itself. Without this first
  // branch, describing an optional would require an optional of that optional, and the templates
  // would nest without end.
  if constexpr (K == NativeKind::Holder || K == NativeKind::Sequence || K == NativeKind::Set || K == NativeKind::Map ||
                kIsByteSequence<T> || IsSharedPtr<T>::value) {
    t.nullable = &NativeTypeOf<T>;
  } else {
    t.nullable = &NativeTypeOf<std::optional<T>>;
  }
  return t;
}

template <class T>
NativeType MakeOptional() {
  using Content = typename T::value_type;
  NativeType t = Base<T, NativeKind::Holder>();
  t.content = &NativeTypeOf<Content>;
  // Null means empty; Unwrap and IsAbsent rely on that to tell an empty holder from one with
  // content.
  t.get = [](const void* p) -> const void* {
    const auto& o = *static_cast<const T*>(p);
    return o.has_value() ? &*o : nullptr;
  };
  t.reset = [](void* p) { static_cast<T*>(p)->reset(); };
  // Any old content is destroyed and a value-initialized one takes its place. The returned address
  // holds until the next reset or emplace.
  t.emplace = [](void* p) -> void* { return &static_cast<T*>(p)->emplace(); };
  return t;
}

template <class T>
NativeType MakeRecordPointer() {
  using Content = typename T::element_type;
  NativeType t = Base<T, NativeKind::Holder>();
  t.content = &NativeTypeOf<Content>;
  t.get = [](const void* p) -> const void* { return static_cast<const T*>(p)->get(); };
  t.reset = [](void* p) { static_cast<T*>(p)->reset(); };
  t.emplace = [](void* p) -> void* {
    auto& ptr = *static_cast<T*>(p);
    // A fresh record is made even when the pointer already holds one, so other owners of the old
    // record do not see what is written next.
    ptr = std::make_shared<Content>();
    return ptr.get();
  };
  return t;
}

template <class T>
NativeType MakeSequence() {
  using Element = typename T::value_type;
  NativeType t = Base<T, NativeKind::Sequence>();
  t.content = &NativeTypeOf<Element>;
  t.reset = [](void* p) { static_cast<T*>(p)->clear(); };
  t.size = [](const void* p) { return static_cast<const T*>(p)->size(); };
  // The index is not checked; callers must keep it below size().
  t.at = [](const void* p, std::size_t i) -> const void* { return &(*static_cast<const T*>(p))[i]; };
  t.resize = [](void* p, std::size_t n) {
    auto& v = *static_cast<T*>(p);
    // Clearing first makes all n elements new. Resizing [7, 8] to 3 gives [0, 0, 0]; without the
    // clear it would give [7, 8, 0], and old contents would mix with the new.
    v.clear();
    v.resize(n);
  };
  t.atMut = [](void* p, std::size_t i) -> void* { return &(*static_cast<T*>(p))[i]; };
  return t;
}

template <class T>
NativeType MakeSet() {
  using Element = typename T::value_type;
  NativeType t = Base<T, NativeKind::Set>();
  t.content = &NativeTypeOf<Element>;
  t.reset = [](void* p) { static_cast<T*>(p)->clear(); };
  t.size = [](const void* p) { return static_cast<const T*>(p)->size(); };
  t.each = [](const void* p, EntryVisitor visit) {
    for (const auto& e : *static_cast<const T*>(p)) {
      // A set entry has only a key, so the second reference is empty. The visitor ends the walk by
      // returning false, and its references point into the set, not at copies.
      if (!visit(NativeRef(NativeTypeOf<Element>(), &e), NativeRef())) return;
    }
  };
  t.insert = [](void* p, void* key) -> void* {
    // The key is moved from, so the caller must not rely on its content afterwards. A duplicate
    // leaves the set as it was, and null is returned because a set has no value to fill in.
    static_cast<T*>(p)->insert(std::move(*static_cast<Element*>(key)));
    return nullptr;
  };
  return t;
}

template <class T>
NativeType MakeMap() {
  using Key = typename T::key_type;
  using Value = typename T::mapped_type;
  NativeType t = Base<T, NativeKind::Map>();
  t.key = &NativeTypeOf<Key>;
  t.content = &NativeTypeOf<Value>;
  t.reset = [](void* p) { static_cast<T*>(p)->clear(); };
  t.size = [](const void* p) { return static_cast<const T*>(p)->size(); };
  t.each = [](const void* p, EntryVisitor visit) {
    for (const auto& [k, v] : *static_cast<const T*>(p)) {
      if (!visit(NativeRef(NativeTypeOf<Key>(), &k), NativeRef(NativeTypeOf<Value>(), &v))) return;
    }
  };
  t.insert = [](void* p, void* key) -> void* {
    // Finds the entry or creates it, then hands out the address of its value for the caller to
    // fill. Map nodes do not move, so the address survives later inserts.
    auto& value = (*static_cast<T*>(p))[std::move(*static_cast<Key*>(key))];
    // A repeated key finds the earlier value here. Resetting it lets the later entry replace the
    // earlier one instead of being merged into it.
    value = Value{};
    return &value;
  };
  return t;
}

template <class T, std::size_t I>
NativeMember MemberAt() {
  // Declared keeps the const of a const member, which decides whether it can be written; Member
  // drops it, because NativeTypeOf refuses const types.
  const auto& field = std::get<I>(T::kRecord.fields);
  using Declared = std::remove_reference_t<decltype(std::declval<T&>().*(field.member))>;
  using Member = std::remove_const_t<Declared>;
  // A member inherited from a base class passes, since the field's class may be T itself or a base
  // of T.
  static_assert(std::is_base_of_v<typename std::remove_cvref_t<decltype(field)>::Class, T>,
                "a record table names a member of another record");
  NativeMember m{.name = field.native,
                 .type = &NativeTypeOf<Member>,
                 .writable = !std::is_const_v<Declared>,
                 .read = [](const void* r) -> const void* {
                   return &(static_cast<const T*>(r)->*(std::get<I>(T::kRecord.fields).member));
                 },
                 .write = nullptr};
  // For a const member write stays null and writable is false, so callers must check before
  // writing.
  if constexpr (!std::is_const_v<Declared>) {
    m.write = [](void* r) -> void* { return &(static_cast<T*>(r)->*(std::get<I>(T::kRecord.fields).member)); };
  }
  return m;
}

template <class T, std::size_t... I>
std::vector<NativeMember> MembersOf(std::index_sequence<I...>) {
  std::vector<NativeMember> members{MemberAt<T, I>()...};
  // FindMember searches by halving, which needs this order; the order of declaration in the table
  // is lost.
  std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return members;
}

// Looks a member up by its native name, not its wire name. The sorted list is built at the first
// lookup and never changed, so returned pointers stay valid.
template <class T>
const NativeMember* FindMember(std::string_view name) {
  static const std::vector<NativeMember> members =
      MembersOf<T>(std::make_index_sequence<std::tuple_size_v<decltype(T::kRecord.fields)>>());
  auto it = std::lower_bound(members.begin(), members.end(), name,
                             [](const NativeMember& m, std::string_view n) { return m.name < n; });
  // lower_bound gives the first name not less than the one sought. Among Age, Children, Mentor and
  // Name, a search for "Kind" lands on Mentor, so the name must still be compared before it counts
  // as found.
  return it != members.end() && it->name == name ? &*it : nullptr;
}

template <class T>
NativeType MakeRecord() {
  NativeType t = Base<T, NativeKind::Record>();
  t.member = &FindMember<T>;
  return t;
}

template <class T>
NativeType MakeEnumeration() {
  NativeType t = Base<T, NativeKind::Enumeration>();
  t.text = [](const void* p) -> std::string_view { return static_cast<const T*>(p)->Text(); };
  t.assignText = [](void* p, std::string_view text) { *static_cast<T*>(p) = T(std::string(text)); };
  return t;
}

// The order of the tests matters: std::vector<std::uint8_t> is also a vector, and must be caught
// as a byte sequence before the vector branch makes it a list. Whatever matches no branch, such as
// a number or a string, becomes a Value leaf.
template <class T>
NativeType Make() {
  if constexpr (IsOptional<T>::value) {
    return MakeOptional<T>();
  } else if constexpr (IsRecordPointer<T>::value) {
    return MakeRecordPointer<T>();
  } else if constexpr (kIsByteSequence<T>) {
    return Base<T, NativeKind::Value>();
  } else if constexpr (IsVector<T>::value) {
    return MakeSequence<T>();
  } else if constexpr (IsSet<T>::value) {
    return MakeSet<T>();
  } else if constexpr (IsMap<T>::value) {
    return MakeMap<T>();
  } else if constexpr (Record<T>) {
    return MakeRecord<T>();
  } else if constexpr (Enumeration<T>) {
    return MakeEnumeration<T>();
  } else {
    return Base<T, NativeKind::Value>();
  }
}

}  // namespace native_detail

template <class T>
const NativeType& NativeTypeOf() {
  static_assert(!std::is_reference_v<T> && !std::is_const_v<T>, "descriptors describe plain value types");
  // Built once at first use, even with several threads calling, and shared by reference from then
  // on.
  static const NativeType type = native_detail::Make<T>();
  return type;
}

}  // namespace plix::bindings
