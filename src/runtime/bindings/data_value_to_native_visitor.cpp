/*
 * Converts a tree of data values into native objects, writing through type-erased slots. Visit
 * picks a handler by binding kind, and handlers for composite kinds call Nested for their parts,
 * which comes back to Visit with another value and slot. The current value, slot and nullable flag
 * are members shared by all handlers, so they must be back in place after each nested call. An
 * empty error list means success; the first failure ends the conversion, and what was written
 * before it stays in the target.
 */
#include "runtime/bindings/data_value_to_native_visitor.hpp"

#include <charconv>
#include <cstdint>

#include "runtime/bindings/base64.hpp"
#include "runtime/bindings/conversion_errors.hpp"
#include "runtime/bindings/date_time.hpp"
#include "runtime/bindings/native_values.hpp"
#include "runtime/bindings/type_converter.hpp"
#include "runtime/bindings/url.hpp"
#include "runtime/data/data_values.hpp"
#include "runtime/l10n/runtime_error.hpp"
#include "runtime/log/excerpt.hpp"
#include "runtime/log/logger.hpp"

namespace plix::bindings {

namespace errors = conversion_errors;
using l10n::ErrorList;

// Null is tested first because the switch reads the type through the pointer. Kinds without a
// record name here fall back to their general type name.
std::string_view DataValueRecordName(const data::DataValuePtr& value) {
  if (!value) return data::kNilTypeName;
  switch (value->Type()) {
    case data::DataType::Void: return "VoidValue";
    case data::DataType::Integer: return "IntegerValue";
    case data::DataType::Double: return "DoubleValue";
    case data::DataType::Boolean: return "BooleanValue";
    case data::DataType::Blob: return "BlobValue";
    case data::DataType::String: return "StringValue";
    case data::DataType::Error: return "ErrorValue";
    case data::DataType::Optional: return "OptionalValue";
    case data::DataType::List: return "ListValue";
    case data::DataType::Structure: return "StructValue";
    case data::DataType::Secret: return "SecretValue";
    default: return data::TypeName(value->Type());
  }
}

namespace {

ErrorList Unexpected(std::string_view expected, const data::DataValuePtr& value) {
  return {errors::UnexpectedValue(expected, DataValueRecordName(value))};
}

// The value as the record T, or null when it is null or of another kind;
// unlike data::As, without taking a reference.
template <class T>
const T* Peek(const data::DataValuePtr& value) {
  // The kind test guards the static_cast, which checks nothing itself. The pointer is borrowed and
  // is good only while the data value lives.
  return value && value->Type() == T::kType ? static_cast<const T*>(value.get()) : nullptr;
}

// Writes a scalar into a slot of exactly that native type.
template <class T>
ErrorList Store(NativeSlot target, BindingKind kind, T value) {
  // A null slot pointer means the native type does not fit the binding, which is a different
  // failure from wrong data. It is therefore reported as an invalid type, and nothing is written.
  T* slot = target.As<T>();
  if (!slot) return {errors::InvalidType(kind)};
  *slot = std::move(value);
  return {};
}

}  // namespace

// Keeps the address of the value, not a copy, and reads the mode once for the whole conversion.
DataValueToNativeVisitor::DataValueToNativeVisitor(const TypeConverter& converter, const data::DataValuePtr& value,
                                                   NativeSlot target)
    : converter_(converter), rest_(converter.IsRestMode()), value_(&value), target_(target) {}

// Runs one conversion with a different value, slot and nullable flag, then restores the previous
// three whether or not it failed. Callers rely on this: VisitList asks target_ for the sequence
// address again for each element, and VisitFielded reads value_ once more after its last field.
// The value is held by address, so it must stay alive until Accept returns.
ErrorList DataValueToNativeVisitor::Nested(const data::DataValuePtr& value, const BindingType& type, NativeSlot target,
                                           bool nullable) {
  const data::DataValuePtr* savedValue = value_;
  const NativeSlot savedTarget = target_;
  const bool savedNullable = nullable_;
  value_ = &value;
  target_ = target;
  nullable_ = nullable;
  ErrorList result = type.Accept(*this);
  value_ = savedValue;
  target_ = savedTarget;
  nullable_ = savedNullable;
  return result;
}

ErrorList DataValueToNativeVisitor::Visit(const BindingType& type) {
  // This has to come before the slot's type is read further down.
  if (target_.IsNull()) return {errors::InvalidType(type.Kind())};
  // Resolving does not go through Nested, so the value, slot and nullable flag apply unchanged to
  // the resolved type. The local pointer keeps that type alive while it is visited.
  if (type.Kind() == BindingKind::Reference) {
    BindingTypePtr resolved = type.As<ReferenceType>()->Resolve();
    if (!resolved) return {errors::NilType()};
    return resolved->Accept(*this);  // the shape passes through
  }
  const NativeType& slotType = target_.Type();
  // Optional is left out because VisitOptional must first unwrap the value; it then passes the
  // same holder slot on with the element type, and the holder is dealt with here on that second
  // visit.
  if (slotType.kind == NativeKind::Holder && type.Kind() != BindingKind::Optional) {
    // A nullable slot: null stays null, anything else fills the holder.
    if (!*value_) {
      slotType.reset(target_.Address());
      return {};
    }
    // The same type is visited again, now with the slot of the holder's content. For an optional
    // integer 5, VisitOptional passes 5 and the holder on, emplace creates the content, and the
    // nested visit stores 5 in it. If that nested visit fails, the holder stays filled.
    NativeSlot content(slotType.content(), slotType.emplace(target_.Address()));
    return Nested(*value_, type, content, nullable_);
  }
  // The handlers chosen below can count on a non-null value, except VisitOptional, which has its
  // own rules for null.
  if (!*value_ && type.Kind() != BindingKind::Optional) return VisitAbsent(type);

  switch (type.Kind()) {
    case BindingKind::Optional: return VisitOptional(*type.As<OptionalType>());
    case BindingKind::Struct: {
      const auto& s = *type.As<StructType>();
      return VisitFielded(s, s.CanonicalFieldMap());
    }
    case BindingKind::Error: {
      const auto& e = *type.As<ErrorType>();
      return VisitFielded(e, e.CanonicalFieldMap());
    }
    case BindingKind::List: return VisitList(*type.As<ListType>());
    case BindingKind::Map: return VisitMap(*type.As<MapType>());
    case BindingKind::Set: return VisitSet(*type.As<SetType>());
    case BindingKind::AnyError:
    case BindingKind::DynamicStruct: return VisitReference(type.Kind(), type);
    default: return VisitLeaf(type.Kind());
  }
}

// A null data value: the absent form of the kind.
ErrorList DataValueToNativeVisitor::VisitAbsent(const BindingType& type) {
  // Succeeds for null in nearly all kinds. The exception is an error or structure reference
  // outside REST mode that is not an optional's element: it goes to VisitReference, which finds no
  // object and reports the mismatch.
  const NativeType& slotType = target_.Type();
  switch (type.Kind()) {
    case BindingKind::AnyError:
    case BindingKind::DynamicStruct:
      if (!rest_ && !nullable_) return VisitReference(type.Kind(), type);
      break;
    default: break;
  }
  // Containers and byte sequences are emptied; scalars, records and
  // references keep their defaults (the slots are always fresh).
  if (slotType.reset) slotType.reset(target_.Address());
  // As gives null for a slot of another type, so at most one of these three lines acts.
  if (auto* bytes = target_.As<data::Bytes>()) bytes->clear();
  if (auto* ref = target_.As<std::shared_ptr<data::ErrorValue>>()) ref->reset();
  if (auto* ref = target_.As<std::shared_ptr<data::StructValue>>()) ref->reset();
  return {};
}

// Needs a non-null value. Each scalar kind takes one kind of data value and does not convert
// between numbers: an IntegerValue 3 for a Double binding fails with "DoubleValue" expected and
// "IntegerValue" found.
ErrorList DataValueToNativeVisitor::VisitLeaf(BindingKind kind) {
  const data::DataValuePtr& value = *value_;
  switch (kind) {
    // Succeeds without looking at the value or touching the slot.
    case BindingKind::Void: return {};
    // The data value itself is stored, whatever its kind, so native code shares the object with
    // the tree.
    case BindingKind::Opaque: return Store<data::DataValuePtr>(target_, kind, value);
    case BindingKind::Integer:
      if (auto v = Peek<data::IntegerValue>(value)) return Store<std::int64_t>(target_, kind, v->Value());
      return Unexpected("IntegerValue", value);
    case BindingKind::Double:
      if (auto v = Peek<data::DoubleValue>(value)) return Store<double>(target_, kind, v->Value());
      return Unexpected("DoubleValue", value);
    case BindingKind::Boolean:
      if (auto v = Peek<data::BooleanValue>(value)) return Store<bool>(target_, kind, v->Value());
      return Unexpected("BooleanValue", value);
    case BindingKind::String:
    case BindingKind::Id:
      if (auto v = Peek<data::StringValue>(value)) return Store<std::string>(target_, kind, v->Value());
      return Unexpected("StringValue", value);
    case BindingKind::Enum:
      if (auto v = Peek<data::StringValue>(value)) {
        // Unknown texts are kept: the enumeration does not check membership.
        if (target_.Type().kind == NativeKind::Enumeration) {
          target_.Type().assignText(target_.Address(), v->Value());
          return {};
        }
        // An enumeration may also be bound to a plain string slot, which takes the text as it is.
        return Store<std::string>(target_, kind, v->Value());
      }
      return Unexpected("StringValue", value);
    case BindingKind::Secret: return VisitSecret();
    case BindingKind::Blob: return VisitBlob();
    case BindingKind::DateTime: return VisitDateTime();
    case BindingKind::Uri: return VisitUri();
    // Composite kinds are sent elsewhere by Visit, so a kind that ends up here has no leaf
    // conversion.
    default: return {errors::InvalidType(kind)};
  }
}

// Takes a SecretValue, and in permissive mode a StringValue as well. The log lines name only the
// kinds, never the text, and must stay that way to keep secrets out of the log.
ErrorList DataValueToNativeVisitor::VisitSecret() {
  const data::DataValuePtr& value = *value_;
  if (auto v = Peek<data::SecretValue>(value)) return Store<std::string>(target_, BindingKind::Secret, v->Value());
  if (!converter_.Permissive()) return Unexpected("SecretValue", value);
  log::RuntimeLogger().Debug("Expected SecretValue. Checking for StringValue in permissive mode");
  if (auto v = Peek<data::StringValue>(value)) {
    log::RuntimeLogger().Debug("Expected SecretValue. Found StringValue in permissive mode");
    return Store<std::string>(target_, BindingKind::Secret, v->Value());
  }
  // In permissive mode the message names both kinds, since either would have been accepted.
  return Unexpected("SecretValue or StringValue", value);
}

// Takes a BlobValue, and in permissive mode a StringValue whose meaning depends on the protocol
// mode.
ErrorList DataValueToNativeVisitor::VisitBlob() {
  const data::DataValuePtr& value = *value_;
  if (auto v = Peek<data::BlobValue>(value)) return Store<data::Bytes>(target_, BindingKind::Blob, v->Value());
  if (!converter_.Permissive()) return Unexpected("BlobValue", value);
  auto text = Peek<data::StringValue>(value);
  if (!text) return Unexpected("BlobValue or StringValue", value);
  log::RuntimeLogger().Debug("Expected BlobValue but found StringValue instead.");
  // Outside REST the characters themselves are the bytes, while in REST they are base64. The text
  // "TWFu" thus gives the four bytes T, W, F, u here, but the three bytes of "Man" through the
  // decoder below.
  if (!rest_)
    return Store<data::Bytes>(target_, BindingKind::Blob, data::Bytes(text->Value().begin(), text->Value().end()));
  auto decoded = Base64Decode(text->Value());
  if (!decoded) {
    return {
        l10n::NewRuntimeError("plix.bindings.typeconverter.blob.base64.decode.error", {{"errMsg", decoded.error()}})};
  }
  return Store<data::Bytes>(target_, BindingKind::Blob, std::move(*decoded));
}

// The mode picks both the parser and the pattern quoted in the message, and the two choices have
// to agree or the message would ask for a format the parser refuses.
ErrorList DataValueToNativeVisitor::VisitDateTime() {
  auto text = Peek<data::StringValue>(*value_);
  if (!text) return Unexpected("StringValue", *value_);
  auto parsed = rest_ ? ParseRestDateTime(text->Value()) : ParseJsonRpcDateTime(text->Value());
  if (!parsed) {
    const std::string_view format = rest_ ? kRestDateTimePattern : kJsonRpcDateTimePattern;
    return {l10n::NewRuntimeError("plix.bindings.typeconverter.datetime.invalid",
                                  {{"plixFormat", std::string(format)},
                                   {"dateTime", log::PrintableExcerpt(text->Value())},
                                   {"errorMessage", log::PrintableExcerpt(parsed.error())}})};
  }
  return Store<DateTime>(target_, BindingKind::DateTime, *parsed);
}

// The URL is parsed before the slot is touched, so text that does not parse leaves the target as
// it was.
ErrorList DataValueToNativeVisitor::VisitUri() {
  auto text = Peek<data::StringValue>(*value_);
  if (!text) return Unexpected("StringValue", *value_);
  auto parsed = Url::Parse(text->Value());
  if (!parsed) {
    return {l10n::NewRuntimeError(
        "plix.bindings.typeconverter.uri.invalid",
        {{"uriValue", log::PrintableExcerpt(text->Value())}, {"errorMessage", log::PrintableExcerpt(parsed.error())}})};
  }
  return Store<Url>(target_, BindingKind::Uri, std::move(*parsed));
}

// Error and structure references are handed over as the same objects.
ErrorList DataValueToNativeVisitor::VisitReference(BindingKind kind, const BindingType& type) {
  const bool isError = kind == BindingKind::AnyError;
  std::shared_ptr<data::FieldedValue> value;
  if (isError) {
    value = data::As<data::ErrorValue>(*value_);
  } else {
    value = data::As<data::StructValue>(*value_);
  }
  // Null ends up here too, when VisitAbsent passes it on. The expected name follows the mode: the
  // record name in REST, the name of the native reference type otherwise.
  if (!value) {
    std::string_view expected = isError ? "ErrorValue" : "StructValue";
    if (!rest_) {
      expected = isError ? NativeTypeOf<std::shared_ptr<data::ErrorValue>>().name
                         : NativeTypeOf<std::shared_ptr<data::StructValue>>().name;
    }
    return Unexpected(expected, *value_);
  }
  if (!isError) {
    auto structValue = std::static_pointer_cast<data::StructValue>(value);
    // Validation comes before the store, so a structure that breaks its dynamic type's rules does
    // not reach the slot.
    ErrorList invalid = type.As<DynamicStructType>()->Validate(structValue);
    if (!invalid.empty()) return invalid;
    if (auto* slot = target_.As<std::shared_ptr<data::StructValue>>()) {
      *slot = std::move(structValue);
      return {};
    }
  } else if (auto* slot = target_.As<std::shared_ptr<data::ErrorValue>>()) {
    *slot = std::static_pointer_cast<data::ErrorValue>(value);
    return {};
  }
  // Slots of the exact reference type were served above. What remains is a slot for a general data
  // value; any other type is reported as invalid by Store.
  return Store<data::DataValuePtr>(target_, kind, value);
}

ErrorList DataValueToNativeVisitor::VisitOptional(const OptionalType& type) {
  // Finds the content in one of three ways. An OptionalValue gives its inner value, which may be
  // null; without permissive mode anything else, null included, is an error; in permissive mode
  // the value itself is the content. The last branch only logs, so the result is the same with
  // debug logging off.
  const data::DataValuePtr* inner = value_;
  if (auto optional = Peek<data::OptionalValue>(*value_)) {
    inner = &optional->Value();
  } else if (!converter_.Permissive()) {
    return Unexpected("OptionalValue", *value_);
  } else if (log::Logger& logger = log::RuntimeLogger(); logger.Writes(log::Level::Debug)) {
    // A decoded reply carries a present optional field as its bare value
    // and an absent one as null; say which of the two this was.
    logger.Debugf("Expected OptionalValue but found %s", data::TypeNameOf(*value_));
    if (*value_) {
      logger.Debugf("Taking the present %s value as the optional's content", data::TypeNameOf(*value_));
    } else {
      logger.Debug("Tolerating absence of optional value");
    }
  }
  // The slot is passed on unchanged with the nullable flag set. A null content then empties a
  // holder slot, and lets a null error or structure reference through outside REST mode.
  return Nested(*inner, *type.ElementType(), target_, true);
}

// Fills a native record from a structure or error value, following a plan of steps that links each
// wire name to its binding type and native member.
ErrorList DataValueToNativeVisitor::VisitFielded(const FieldedType& type, const CanonicalFieldTable& names) {
  const bool isError = type.Kind() == BindingKind::Error;
  const data::FieldedValue* value = nullptr;
  if (isError) {
    value = Peek<data::ErrorValue>(*value_);
  } else {
    value = Peek<data::StructValue>(*value_);
  }
  if (!value) return Unexpected(isError ? "ErrorValue" : "StructValue", *value_);
  const NativeType& record = target_.Type();
  if (record.kind != NativeKind::Record) return {errors::InvalidType(type.Kind())};

  // Both tables are ordered by wire name, so one pass through the value's
  // fields meets each of the type's in turn.
  static const data::DataValuePtr kAbsent;
  const data::FieldTable& fields = value->Fields();
  auto next = fields.begin();
  // Both sequences must be sorted the same way, or fields that are present would be taken for
  // missing. With value fields a, c, d and steps b, c, step b skips a, stops at c and counts as
  // absent, then step c matches. Value fields the type does not know are passed over without an
  // error.
  for (const FieldStep& step : type.PlanFor(record, names).steps) {
    const std::string& wireName = *step.wireName;
    while (next != fields.end() && next->first < wireName) ++next;
    const bool present = next != fields.end() && next->first == wireName;
    // Only an optional field may be left out. A field that is there but holds null counts as
    // present and follows the rules for null.
    if (!present && step.type->Kind() != BindingKind::Optional) {
      return {errors::FieldMissing(wireName, type.Name())};
    }
    // The type has this field but the native record has no member for it, so the binding and the
    // record do not fit together.
    if (step.lookup == MemberLookup::Missing) return {errors::FieldInvalid(wireName, type.Name())};
    // Such a member is skipped even if the value has data for it. The test comes after the
    // presence check, so a required field is still reported when absent.
    if (step.lookup == MemberLookup::NotWritable) continue;
    NativeSlot slot(step.member->type(), step.member->write(target_.Address()));
    // Nested keeps the address of what it is given. Both choices refer to lasting objects, an
    // entry of the value's table or the static null, so no temporary is involved.
    ErrorList fieldErrors = Nested(present ? next->second : kAbsent, *step.type, slot, false);
    if (!fieldErrors.empty()) return errors::Wrap(std::move(fieldErrors), errors::FieldInvalid(wireName, type.Name()));
  }
  if (!isError) {
    // Validators run last and look at the data value, not at the native record, which is already
    // filled when they reject it. Testing for an empty list first saves the extra reference the
    // cast would take.
    const auto& structType = static_cast<const StructType&>(type);
    if (!structType.Validators().empty()) {
      ErrorList invalid = structType.Validate(std::static_pointer_cast<data::StructValue>(*value_));
      if (!invalid.empty()) return invalid;
    }
  }
  return {};
}

ErrorList DataValueToNativeVisitor::VisitList(const ListType& type) {
  auto list = Peek<data::ListValue>(*value_);
  if (!list) return Unexpected("ListValue", *value_);
  const NativeType& sequence = target_.Type();
  if (sequence.kind != NativeKind::Sequence) return {errors::InvalidType(type.Kind())};
  // The full size is set before any element address is taken, since growing the sequence later
  // could move its elements. An empty list leaves an empty sequence.
  sequence.resize(target_.Address(), list->Size());
  for (std::size_t i = 0; i < list->Size(); ++i) {
    NativeSlot slot(sequence.content(), sequence.atMut(target_.Address(), i));
    ErrorList elementErrors = Nested(list->Get(i), *type.ElementType(), slot, false);
    if (!elementErrors.empty()) return errors::Wrap(std::move(elementErrors), errors::ListEntryInvalid(i));
  }
  return {};
}

// Serves maps and sets: a map type supplies its key type, and a type without one uses its content
// type, the set's element. The key is built in a separate box because it has to be complete before
// it can be placed in the container.
ErrorList DataValueToNativeVisitor::ConvertKey(const data::DataValuePtr& key, const BindingType& type, NativeBox& out) {
  const NativeType& map = target_.Type();
  out = map.key ? map.key().create() : map.content().create();
  ErrorList keyErrors = Nested(key, type, out.Slot(), false);
  if (!keyErrors.empty()) return errors::Wrap(std::move(keyErrors), errors::DictKeyInvalid());
  return {};
}

// Works in two passes. The first brings either wire form to one list of key and value pairs: a
// structure whose field names are the keys in REST, a list of structures with "key" and "value"
// fields otherwise. The second converts the pairs and inserts them, with no further regard to the
// mode.
ErrorList DataValueToNativeVisitor::VisitMap(const MapType& type) {
  const NativeType& map = target_.Type();
  // Entries as (key data value, value data value), in the mode's form.
  std::vector<std::pair<data::DataValuePtr, data::DataValuePtr>> entries;
  if (rest_) {
    auto fields = Peek<data::StructValue>(*value_);
    if (!fields) return Unexpected("StructValue", *value_);
    for (const auto& [name, fieldValue] : fields->Fields()) {
      if (type.KeyType()->Kind() != BindingKind::Integer) {
        // The new key value is owned by the entries list alone, which outlives the loop that
        // converts it.
        entries.emplace_back(data::NewStringValue(name), fieldValue);
        continue;
      }
      std::int64_t number = 0;
      const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), number, 10);
      // The whole name must be a decimal number within 64 bits. "-5" gives -5, "12a" stops at the
      // a and is invalid syntax, and "9223372036854775808" is one past the largest value and out
      // of range.
      if (ec != std::errc() || end != name.data() + name.size() || name.empty()) {
        const char* reason = ec == std::errc::result_out_of_range ? "value out of range" : "invalid syntax";
        log::RuntimeLogger().Errorf("Error converting string to int64 %s",
                                    "parsing " + log::Quote(log::PrintableExcerpt(name)) + ": " + reason);
        return {errors::DictValueInvalid(name)};
      }
      entries.emplace_back(data::NewIntegerValue(number), fieldValue);
    }
  } else {
    auto list = Peek<data::ListValue>(*value_);
    if (!list) return Unexpected("ListValue", *value_);
    for (const auto& element : list->List()) {
      auto entry = data::As<data::StructValue>(element);
      if (!entry) continue;  // not an entry structure: skipped
      auto field = [&](const char* name) {
        // A missing field gives null, which is then converted like any other null of the key or
        // value type.
        auto it = entry->Fields().find(name);
        return it == entry->Fields().end() ? nullptr : it->second;
      };
      entries.emplace_back(field("key"), field("value"));
    }
  }
  if (map.kind != NativeKind::Map) return {errors::InvalidType(type.Kind())};
  // Old contents are dropped only after all pairs have been read, so a wrong data kind or a bad
  // integer name leaves the map untouched. A failure in the loop below leaves it partly filled.
  map.reset(target_.Address());
  for (auto& [key, entryValue] : entries) {
    NativeBox nativeKey;
    if (ErrorList keyErrors = ConvertKey(key, *type.KeyType(), nativeKey); !keyErrors.empty()) return keyErrors;
    // The text is taken before insert is handed the key's mutable address, so the message for a
    // bad value does not depend on the key's state afterwards.
    const std::string keyText = native_values::KeyText(nativeKey.Ref());
    // Insert returns the address of the value that belongs to the key, and the value is converted
    // straight into it.
    NativeSlot slot(map.content(), map.insert(target_.Address(), nativeKey.Slot().Address()));
    ErrorList valueErrors = Nested(entryValue, *type.ValueType(), slot, false);
    if (!valueErrors.empty()) return errors::Wrap(std::move(valueErrors), errors::DictValueInvalid(keyText));
  }
  return {};
}

// Reads a list in both modes. REST mode checks each element's kind first and reports a mismatch as
// a set error; otherwise a mismatch shows up in ConvertKey and is reported as a key error.
ErrorList DataValueToNativeVisitor::VisitSet(const SetType& type) {
  auto list = Peek<data::ListValue>(*value_);
  if (!list) return Unexpected("ListValue", *value_);
  const NativeType& set = target_.Type();
  if (set.kind != NativeKind::Set) return {errors::InvalidType(type.Kind())};
  set.reset(target_.Address());
  const bool integerElements = type.ElementType()->Kind() == BindingKind::Integer;
  for (const auto& element : list->List()) {
    data::DataValuePtr key = element;
    if (rest_) {
      // A REST set travels as the names of a "map-entry" structure: integers
      // by their decimal text, anything else as a string.
      const bool fits = integerElements ? data::As<data::IntegerValue>(element) != nullptr
                                        : data::As<data::StringValue>(element) != nullptr;
      if (!fits) {
        return errors::Wrap(Unexpected(integerElements ? "IntegerValue" : "StringValue", element),
                            errors::SetInvalid());
      }
    }
    NativeBox nativeKey;
    if (ErrorList keyErrors = ConvertKey(key, *type.ElementType(), nativeKey); !keyErrors.empty()) return keyErrors;
    // The returned address is not used, as a set element has no value to fill in.
    set.insert(target_.Address(), nativeKey.Slot().Address());
  }
  return {};
}

}  // namespace plix::bindings
