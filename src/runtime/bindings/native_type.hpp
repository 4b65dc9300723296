#pragma once

// Native type descriptors and type-erased native values.
//
// The converter never knows the C++ types of the records it converts: it
// walks binding types over a view of a native value (its descriptor plus its
// address) and reaches members, elements and holder contents through the
// descriptor, in place. One descriptor exists per C++ type, created on first
// use by NativeTypeOf<T>() and never changed afterwards.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace plix::bindings {

struct NativeType;
using NativeTypeFn = const NativeType& (*)();

// The shape of a native type, as far as the converter cares.
enum class NativeKind {
  Value,        // a leaf: scalars, strings, byte sequences, data value references
  Holder,       // std::optional<T>, or std::shared_ptr<R> of a record R
  Sequence,     // std::vector<T>
  Set,          // std::set<T>
  Map,          // std::map<K, V>
  Record,       // a struct declared with a record table (kRecord)
  Enumeration,  // a generated enumeration (bindings::Enumeration)
};

// Read-only view of a native value; a default view is an absent (null) value.
class NativeRef {
 public:
  NativeRef() = default;
  NativeRef(const NativeType& type, const void* address) : type_(&type), address_(address) {}

  template <class T>
  static NativeRef To(const T& value);

  bool IsAbsent() const { return type_ == nullptr; }
  const NativeType* Type() const { return type_; }
  const void* Address() const { return address_; }

  // The value as a T, or null when it is absent or of another type.
  template <class T>
  const T* As() const;

 private:
  const NativeType* type_ = nullptr;
  const void* address_ = nullptr;
};

// Writable place for a native value of the descriptor's type.
class NativeSlot {
 public:
  NativeSlot() = default;
  NativeSlot(const NativeType& type, void* address) : type_(&type), address_(address) {}

  template <class T>
  static NativeSlot To(T& value);

  bool IsNull() const { return type_ == nullptr; }
  const NativeType& Type() const { return *type_; }
  void* Address() const { return address_; }
  NativeRef Ref() const { return type_ ? NativeRef(*type_, address_) : NativeRef(); }

  template <class T>
  T* As() const;

 private:
  const NativeType* type_ = nullptr;
  void* address_ = nullptr;
};

// An owned native value of any type: builder arguments and the results of
// conversions that have no target of their own. Copies share the value.
class NativeBox {
 public:
  NativeBox() = default;
  NativeBox(const NativeType& type, std::shared_ptr<void> value) : type_(&type), value_(std::move(value)) {}

  template <class T>
  static NativeBox Of(T value);

  bool IsEmpty() const { return type_ == nullptr; }
  const NativeType* Type() const { return type_; }
  NativeRef Ref() const { return type_ ? NativeRef(*type_, value_.get()) : NativeRef(); }
  NativeSlot Slot() const { return type_ ? NativeSlot(*type_, value_.get()) : NativeSlot(); }

  template <class T>
  T* As() const {
    return Slot().template As<T>();
  }

 private:
  const NativeType* type_ = nullptr;
  std::shared_ptr<void> value_;
};

// Non-owning callable reference used to walk the entries of sets and maps.
class EntryVisitor {
 public:
  template <class F>
  EntryVisitor(F& f)  // NOLINT: binds any callable bool(NativeRef, NativeRef)
      : object_(&f), call_([](void* o, NativeRef k, NativeRef v) { return (*static_cast<F*>(o))(k, v); }) {}
  // Returns false to stop the walk.
  bool operator()(NativeRef key, NativeRef value) const { return call_(object_, key, value); }

 private:
  void* object_;
  bool (*call_)(void*, NativeRef, NativeRef);
};

// One member of a record, reached through the record table.
struct NativeMember {
  std::string_view name;  // the native member name, as in "UpdatedByUserName"
  NativeTypeFn type;
  bool writable;  // false for const members
  const void* (*read)(const void* record);
  void* (*write)(void* record);
};

enum class MemberLookup { Missing, NotWritable, Writable };

// What the converter may do with a native type. Only the operations of the
// type's kind are set; the others are null.
struct NativeType {
  std::string_view name;  // shown as actualType in conversion errors
  const std::type_info* id;
  NativeKind kind;
  NativeBox (*create)();  // a default value
  // The type's nullable form: std::optional<T> for a value, record or
  // enumeration; the type itself for holders and containers.
  NativeTypeFn nullable = nullptr;

  // Holder: `content` is the held type; `get` gives the held value or null;
  // `reset` empties it; `emplace` makes a default content and returns it.
  // Sequence and Set: `content` is the element type. Map: `key` and `content`.
  NativeTypeFn content = nullptr;
  NativeTypeFn key = nullptr;
  const void* (*get)(const void*) = nullptr;
  void (*reset)(void*) = nullptr;  // holders empty, containers clear
  void* (*emplace)(void*) = nullptr;

  // Sequence.
  std::size_t (*size)(const void*) = nullptr;
  const void* (*at)(const void*, std::size_t) = nullptr;
  void (*resize)(void*, std::size_t) = nullptr;
  void* (*atMut)(void*, std::size_t) = nullptr;

  // Set and Map: walk entries in the container's order (a set passes an
  // absent value); insert moves the key in and returns the map entry's
  // value, reset to its default (null for a set).
  void (*each)(const void*, EntryVisitor) = nullptr;
  void* (*insert)(void*, void* key) = nullptr;

  // Record.
  const NativeMember* (*member)(std::string_view nativeName) = nullptr;

  // Enumeration: the text form and creation from a text.
  std::string_view (*text)(const void*) = nullptr;
  void (*assignText)(void*, std::string_view) = nullptr;

  bool IsNullable() const { return kind == NativeKind::Holder; }

  // How a record's member of that native name may be reached.
  MemberLookup LookupMember(std::string_view nativeName, const NativeMember** out) const {
    const NativeMember* m = member ? member(nativeName) : nullptr;
    if (out) *out = m;
    if (!m) return MemberLookup::Missing;
    return m->writable ? MemberLookup::Writable : MemberLookup::NotWritable;
  }
};

template <class T>
const NativeType& NativeTypeOf();

template <class T>
NativeRef NativeRef::To(const T& value) {
  return NativeRef(NativeTypeOf<T>(), &value);
}

template <class T>
const T* NativeRef::As() const {
  if (!type_ || *type_->id != typeid(T)) return nullptr;
  return static_cast<const T*>(address_);
}

template <class T>
NativeSlot NativeSlot::To(T& value) {
  return NativeSlot(NativeTypeOf<T>(), &value);
}

template <class T>
T* NativeSlot::As() const {
  if (!type_ || *type_->id != typeid(T)) return nullptr;
  return static_cast<T*>(address_);
}

template <class T>
NativeBox NativeBox::Of(T value) {
  return NativeBox(NativeTypeOf<T>(), std::make_shared<T>(std::move(value)));
}

}  // namespace plix::bindings

#include "runtime/bindings/native_type_of.hpp"
