#pragma once

// Declaring native records.
//
// A record is a plain struct: required fields plain, optional ones
// std::optional (lists, sets, maps and byte sequences are plain containers,
// empty when absent), a nullable record that refers back to its own kind a
// std::shared_ptr. Each record is declared once, by one table that lists
// per field the wire name, the native member name, the member and its
// binding type:
//
//   struct Person {
//     std::string Name;
//     std::optional<std::int64_t> Age;
//     std::vector<Person> Children;
//     std::shared_ptr<Person> Mentor;
//
//     static constexpr auto kRecord = bindings::Record<Person>(
//         "com.zandor.example.person",
//         bindings::Field("name", "Name", &Person::Name, type::String),
//         bindings::Field("age", "Age", &Person::Age, type::Opt(type::Integer)),
//         bindings::Field("children", "Children", &Person::Children, type::List(type::Ref<Person>)),
//         bindings::Field("mentor", "Mentor", &Person::Mentor, type::Opt(type::Ref<Person>)));
//   };
//
// From that table come both the record's StructType (StructTypeOf<Person>(),
// with its canonicalFieldMap) and its native descriptor (NativeTypeOf<Person>()).
// A binding type that does not fit its member's C++ type, and a wire or
// native name used twice, stop the compilation.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "runtime/bindings/binding_types.hpp"
#include "runtime/bindings/date_time.hpp"
#include "runtime/bindings/enumeration.hpp"
#include "runtime/bindings/native_type.hpp"
#include "runtime/bindings/url.hpp"
#include "runtime/data/data_values.hpp"

namespace plix::bindings {

// The native form of a byte sequence (BlobType).
using Blob = data::Bytes;

enum class RecordKind { Structure, Error };

template <class R>
StructTypePtr StructTypeOf();
template <class R>
ErrorTypePtr ErrorTypeOf();
// The record's StructType or ErrorType.
template <class R>
BindingTypePtr BindingTypeOf();

// The binding type vocabulary of record tables, named after the type
// notation of the service records: type::String, type::Opt(type::List(...)).
namespace type {

using native_detail::IsOptional;
using native_detail::IsSharedPtr;
using native_detail::IsVector;
using native_detail::IsSet;
using native_detail::IsMap;

// A binding type builds itself for the member type M it describes, so that
// container types carry the member's own native descriptor.
template <BindingKind K, class N, bool NullableItself = false>
struct Leaf {
  using Native = N;
  // Containers, byte sequences and data value references are their own
  // nullable form inside an optional.
  static constexpr bool kNullableItself = NullableItself;
  template <class M>
  static constexpr bool Fits = std::is_same_v<M, N>;
  template <class M = Native>
  BindingTypePtr Build() const;
};

inline constexpr Leaf<BindingKind::Void, std::monostate> Void{};
inline constexpr Leaf<BindingKind::Integer, std::int64_t> Integer{};
inline constexpr Leaf<BindingKind::Double, double> Double{};
inline constexpr Leaf<BindingKind::Boolean, bool> Boolean{};
inline constexpr Leaf<BindingKind::String, std::string> String{};
inline constexpr Leaf<BindingKind::Secret, std::string> Secret{};
inline constexpr Leaf<BindingKind::Id, std::string> Id{};
inline constexpr Leaf<BindingKind::Blob, bindings::Blob, true> Blob{};
inline constexpr Leaf<BindingKind::DateTime, bindings::DateTime> DateTime{};
inline constexpr Leaf<BindingKind::Uri, bindings::Url> Uri{};
inline constexpr Leaf<BindingKind::Opaque, data::DataValuePtr, true> Opaque{};
inline constexpr Leaf<BindingKind::AnyError, std::shared_ptr<data::ErrorValue>, true> AnyError{};

template <class E>
struct EnumSpec {
  using Native = E;
  static constexpr bool kNullableItself = false;
  template <class M>
  static constexpr bool Fits = std::is_same_v<M, E>;
  template <class M = Native>
  BindingTypePtr Build() const {
    return NewEnumType(std::string(E::kName), &NativeTypeOf<M>());
  }
};
template <class E>
inline constexpr EnumSpec<E> Enum{};

template <class R>
struct RefSpec {
  using Native = R;
  static constexpr bool kNullableItself = false;
  template <class M>
  static constexpr bool Fits = std::is_same_v<M, R>;
  template <class M = Native>
  BindingTypePtr Build() const {
    return NewReferenceType(&BindingTypeOf<R>);
  }
};
template <class R>
inline constexpr RefSpec<R> Ref{};

template <class E>
struct OptSpec {
  E element;
  using Native = std::conditional_t<E::kNullableItself, typename E::Native, std::optional<typename E::Native>>;
  static constexpr bool kNullableItself = false;
  template <class M>
  static constexpr bool FitsMember() {
    if constexpr (E::kNullableItself) {
      return E::template Fits<M>;
    } else if constexpr (IsOptional<M>::value) {
      return E::template Fits<typename M::value_type>;
    } else if constexpr (IsSharedPtr<M>::value) {
      // A nullable record that may refer back to its own kind.
      return std::is_same_v<E, RefSpec<typename M::element_type>>;
    } else {
      return false;
    }
  }
  template <class M>
  static constexpr bool Fits = FitsMember<M>();
  template <class M = Native>
  BindingTypePtr Build() const {
    if constexpr (E::kNullableItself) {
      return NewOptionalType(element.template Build<M>());
    } else if constexpr (IsOptional<M>::value) {
      return NewOptionalType(element.template Build<typename M::value_type>());
    } else {
      return NewOptionalType(element.template Build<typename M::element_type>());
    }
  }
};
template <class E>
constexpr OptSpec<E> Opt(E element) {
  return {element};
}

// Lists (std::vector) and sets (std::set).
template <BindingKind K, class E>
struct CollectionSpec {
  static constexpr bool kIsList = K == BindingKind::List;
  E element;
  using Native = std::conditional_t<kIsList, std::vector<typename E::Native>, std::set<typename E::Native>>;
  static constexpr bool kNullableItself = true;
  template <class M>
  static constexpr bool FitsMember() {
    constexpr bool kContainer = kIsList ? IsVector<M>::value && !native_detail::kIsByteSequence<M> : IsSet<M>::value;
    if constexpr (kContainer) {
      return E::template Fits<typename M::value_type>;
    } else {
      return false;
    }
  }
  template <class M>
  static constexpr bool Fits = FitsMember<M>();
  template <class M = Native>
  BindingTypePtr Build() const {
    BindingTypePtr elementType = element.template Build<typename M::value_type>();
    return kIsList ? NewListType(std::move(elementType), &NativeTypeOf<M>())
                   : NewSetType(std::move(elementType), &NativeTypeOf<M>());
  }
};
template <class E>
constexpr CollectionSpec<BindingKind::List, E> List(E element) {
  return {element};
}
template <class E>
constexpr CollectionSpec<BindingKind::Set, E> Set(E element) {
  return {element};
}

template <class K, class V>
struct MapSpec {
  K key;
  V value;
  using Native = std::map<typename K::Native, typename V::Native>;
  static constexpr bool kNullableItself = true;
  template <class M>
  static constexpr bool FitsMember() {
    if constexpr (IsMap<M>::value) {
      return K::template Fits<typename M::key_type> && V::template Fits<typename M::mapped_type>;
    } else {
      return false;
    }
  }
  template <class M>
  static constexpr bool Fits = FitsMember<M>();
  template <class M = Native>
  BindingTypePtr Build() const {
    return NewMapType(key.template Build<typename M::key_type>(), value.template Build<typename M::mapped_type>(),
                      &NativeTypeOf<M>());
  }
};
template <class K, class V>
constexpr MapSpec<K, V> Map(K key, V value) {
  return {key, value};
}

// A structure value held as it came, checked by a has-fields-of validator
// of the referenced records in the given converter mode.
template <class... R>
struct DynamicStructSpec {
  std::string_view mode;
  using Native = std::shared_ptr<data::StructValue>;
  static constexpr bool kNullableItself = true;
  template <class M>
  static constexpr bool Fits = std::is_same_v<M, Native>;
  template <class M = Native>
  BindingTypePtr Build() const {
    return NewDynamicStructType({NewReferenceType(&BindingTypeOf<R>)...}, std::string(mode));
  }
};
template <class... R>
constexpr DynamicStructSpec<R...> DynamicStruct(std::string_view mode) {
  return {mode};
}

BindingTypePtr NewLeafType(BindingKind kind);

template <BindingKind K, class N, bool NullableItself>
template <class M>
BindingTypePtr Leaf<K, N, NullableItself>::Build() const {
  return NewLeafType(K);
}

}  // namespace type

template <class C, class M, class T>
struct FieldDecl {
  using Class = C;
  using Member = std::remove_const_t<M>;
  std::string_view wire;
  std::string_view native;
  M C::* member;
  T type;
};

template <class C, class M, class T>
constexpr FieldDecl<C, M, T> Field(std::string_view wire, std::string_view native, M C::* member, T type) {
  static_assert(T::template Fits<std::remove_const_t<M>>, "the binding type does not fit the member's C++ type");
  return {wire, native, member, type};
}

template <class Self, RecordKind K, class... F>
struct RecordDecl {
  static constexpr RecordKind kKind = K;
  std::string_view name;
  std::tuple<F...> fields;
};

namespace record_detail {

// Not constexpr: a constant evaluation that reaches one stops the build.
void DuplicateWireName();
void DuplicateNativeName();

template <class... F>
constexpr void CheckNames(const F&... fields) {
  if constexpr (sizeof...(F) > 1) {
    const std::string_view wires[] = {fields.wire...};
    const std::string_view natives[] = {fields.native...};
    for (std::size_t i = 0; i < sizeof...(F); ++i) {
      for (std::size_t j = i + 1; j < sizeof...(F); ++j) {
        if (wires[i] == wires[j]) DuplicateWireName();
        if (natives[i] == natives[j]) DuplicateNativeName();
      }
    }
  }
}

template <class R, std::size_t... I>
void CollectFields(BindingFieldTable& fields, CanonicalFieldTable& names, std::index_sequence<I...>) {
  (
      [&] {
        const auto& field = std::get<I>(R::kRecord.fields);
        using Member = typename std::remove_cvref_t<decltype(field)>::Member;
        fields.emplace(std::string(field.wire), field.type.template Build<Member>());
        names.emplace(std::string(field.wire), std::string(field.native));
      }(),
      ...);
}

template <class R>
std::pair<BindingFieldTable, CanonicalFieldTable> FieldsOf() {
  std::pair<BindingFieldTable, CanonicalFieldTable> tables;
  CollectFields<R>(tables.first, tables.second,
                   std::make_index_sequence<std::tuple_size_v<decltype(R::kRecord.fields)>>());
  return tables;
}

}  // namespace record_detail

// A structure record's table.
template <class Self, class... F>
constexpr RecordDecl<Self, RecordKind::Structure, F...> Record(std::string_view name, F... fields) {
  record_detail::CheckNames(fields...);
  return {name, {fields...}};
}

// An error record's table.
template <class Self, class... F>
constexpr RecordDecl<Self, RecordKind::Error, F...> ErrorRecord(std::string_view name, F... fields) {
  record_detail::CheckNames(fields...);
  return {name, {fields...}};
}

// Built once per record, at its first use (binding types are immutable, so
// every caller shares the one tree; the first use is thread-safe). A record
// refers to others, and to itself, only through references resolved later,
// so building one never waits on another's first use.
template <class R>
StructTypePtr StructTypeOf() {
  static_assert(R::kRecord.kKind == RecordKind::Structure, "an error record has an ErrorType");
  static const StructTypePtr kType = [] {
    auto [fields, names] = record_detail::FieldsOf<R>();
    return NewStructType(std::string(R::kRecord.name), std::move(fields), &NativeTypeOf<R>(), std::move(names));
  }();
  return kType;
}

template <class R>
ErrorTypePtr ErrorTypeOf() {
  static_assert(R::kRecord.kKind == RecordKind::Error, "a structure record has a StructType");
  static const ErrorTypePtr kType = [] {
    auto [fields, names] = record_detail::FieldsOf<R>();
    return NewErrorType(std::string(R::kRecord.name), std::move(fields), &NativeTypeOf<R>(), std::move(names));
  }();
  return kType;
}

template <class R>
BindingTypePtr BindingTypeOf() {
  if constexpr (R::kRecord.kKind == RecordKind::Structure) {
    return StructTypeOf<R>();
  } else {
    return ErrorTypeOf<R>();
  }
}

}  // namespace plix::bindings

// A record's descriptors are templates, and a source file that reaches a
// record (a conversion, or a Ref in another record's table) compiles them
// for that record and for every record below it. A record family that many
// files include declares in its header, at global scope, that its records'
// descriptors are compiled once, in the family's own source file:
//
//   PLIX_RECORD_DESCRIPTORS_ELSEWHERE(example::Person);  // person.hpp
//   PLIX_RECORD_DESCRIPTORS(example::Person);            // person.cpp
//
// Without the pair a record still works: each file that reaches it compiles
// its descriptors again, and the linker keeps one copy.
#define PLIX_RECORD_DESCRIPTORS_ELSEWHERE(...)                                                   \
  extern template ::plix::bindings::BindingTypePtr plix::bindings::BindingTypeOf<__VA_ARGS__>(); \
  extern template const ::plix::bindings::NativeType& plix::bindings::NativeTypeOf<__VA_ARGS__>()
#define PLIX_RECORD_DESCRIPTORS(...)                                                      \
  template ::plix::bindings::BindingTypePtr plix::bindings::BindingTypeOf<__VA_ARGS__>(); \
  template const ::plix::bindings::NativeType& plix::bindings::NativeTypeOf<__VA_ARGS__>()
