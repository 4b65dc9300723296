/*
 * Converts a native value to a data value by walking its binding type. Visit dispatches on the
 * type's kind; containers, optionals and records call Nested for each part, which re-enters Visit
 * with that part as the current value. The input travels in value_ and the output in result_, both
 * shared by all levels, so a method stores its own result last, after its parts are done. An empty
 * error list means result_ is valid; conversion stops at the first part that fails, and the
 * enclosing levels wrap its errors with their context.
 */
#include "runtime/bindings/native_to_data_value_visitor.hpp"

#include "runtime/bindings/conversion_errors.hpp"
#include "runtime/bindings/date_time.hpp"
#include "runtime/bindings/native_values.hpp"
#include "runtime/bindings/type_converter.hpp"
#include "runtime/bindings/url.hpp"
#include "runtime/data/data_values.hpp"
#include "runtime/data/struct_definition.hpp"
#include "runtime/log/logger.hpp"

namespace plix::bindings {

namespace errors = conversion_errors;
using l10n::ErrorList;
using native_values::TypeNameOf;

// The mode is read once, here. The value is only a view, so the native object must outlive the
// visitor.
NativeToDataValueVisitor::NativeToDataValueVisitor(const TypeConverter& converter, NativeRef value)
    : converter_(converter), rest_(converter.IsRestMode()), value_(value) {}

// Converts one part and puts the caller's value_ back, on failure too. It does not restore
// result_, which callers overwrite when they finish. Use out only when the returned list is empty.
ErrorList NativeToDataValueVisitor::Nested(NativeRef value, const BindingType& type, data::DataValuePtr& out) {
  const NativeRef saved = value_;
  value_ = value;
  result_ = nullptr;
  ErrorList errors = type.Accept(*this);
  out = result_;
  value_ = saved;
  return errors;
}

ErrorList NativeToDataValueVisitor::Visit(const BindingType& type) {
  // Cleared so that a failing leaf leaves no earlier result behind. A structure that fails
  // validation can still leave its last field's value here, so Result() counts only after an empty
  // error list.
  result_ = nullptr;
  switch (type.Kind()) {
    case BindingKind::Optional: return VisitOptional(*type.As<OptionalType>());
    case BindingKind::List: return VisitList(type, type.As<ListType>()->ElementType());
    case BindingKind::Set: return VisitList(type, type.As<SetType>()->ElementType());
    case BindingKind::Map: return VisitMap(*type.As<MapType>());
    case BindingKind::Struct: {
      const auto& s = *type.As<StructType>();
      return VisitFielded(s, s.CanonicalFieldMap());
    }
    case BindingKind::Error: {
      const auto& e = *type.As<ErrorType>();
      return VisitFielded(e, e.CanonicalFieldMap());
    }
    case BindingKind::Reference: {
      // The resolved type is visited with the same value_, so a reference adds no level and no
      // error context of its own.
      BindingTypePtr target = type.As<ReferenceType>()->Resolve();
      if (!target) return {errors::NilType()};
      return target->Accept(*this);
    }
    case BindingKind::DynamicStruct: return VisitDynamicStruct(*type.As<DynamicStructType>());
    default: return VisitLeaf(type.Kind(), value_);
  }
}

ErrorList NativeToDataValueVisitor::VisitLeaf(BindingKind kind, NativeRef raw) {
  const NativeRef value = native_values::Unwrap(raw);
  auto mismatch = [&](std::string_view expected) {
    return ErrorList{errors::UnexpectedValue(expected, TypeNameOf(value))};
  };
  switch (kind) {
    // The native value is not looked at, so whatever is passed converts to void.
    case BindingKind::Void: result_ = data::NewVoidValue(); return {};
    case BindingKind::Integer:
      // As<T> compares exact types and never widens: a 32-bit integer or a double is a mismatch
      // here, even if its value would fit.
      if (const auto* v = value.As<std::int64_t>()) {
        result_ = data::NewIntegerValue(*v);
        return {};
      }
      return mismatch(NativeTypeOf<std::int64_t>().name);
    case BindingKind::Double:
      if (const auto* v = value.As<double>()) {
        result_ = data::NewDoubleValue(*v);
        return {};
      }
      return mismatch(NativeTypeOf<double>().name);
    case BindingKind::Boolean:
      if (const auto* v = value.As<bool>()) {
        result_ = data::NewBooleanValue(*v);
        return {};
      }
      return mismatch(NativeTypeOf<bool>().name);
    case BindingKind::String:
    case BindingKind::Id:
    case BindingKind::Secret:
      if (const auto* v = value.As<std::string>()) {
        result_ = kind == BindingKind::Secret ? data::DataValuePtr(data::NewSecretValue(*v))
                                              : data::DataValuePtr(data::NewStringValue(*v));
        return {};
      }
      return mismatch(NativeTypeOf<std::string>().name);
    case BindingKind::Blob:
      if (const auto* v = value.As<data::Bytes>()) {
        result_ = data::NewBlobValue(*v);
        return {};
      }
      return mismatch(NativeTypeOf<data::Bytes>().name);
    case BindingKind::DateTime:
      if (const auto* v = value.As<DateTime>()) {
        result_ = data::NewStringValue(rest_ ? FormatRestDateTime(*v) : FormatJsonRpcDateTime(*v));
        return {};
      }
      return mismatch(DateTime::kNativeTypeName);
    case BindingKind::Uri:
      if (const auto* v = value.As<Url>()) {
        result_ = data::NewStringValue(v->Text());
        return {};
      }
      return mismatch(Url::kNativeTypeName);
    case BindingKind::Enum:
      // The text is passed on unchecked, so unknown members travel as they came.
      if (value.Type() && value.Type()->kind == NativeKind::Enumeration) {
        // The generated enumeration type is unknown here, so its text is read through the
        // descriptor instead of As<T>.
        result_ = data::NewStringValue(std::string(value.Type()->text(value.Address())));
        return {};
      }
      // A plain string is also accepted in place of an enumeration.
      if (const auto* v = value.As<std::string>()) {
        result_ = data::NewStringValue(*v);
        return {};
      }
      return mismatch("enumeration");
    case BindingKind::Opaque:
      // Two tests: the value must be a data value reference, and that reference must not be null.
      if (auto v = native_values::DataValueOf(value); v && *v) {
        result_ = *v;
        return {};
      }
      return mismatch("DataValue");
    case BindingKind::AnyError:
      if (auto v = native_values::DataValueOf(value); v && data::As<data::ErrorValue>(*v)) {
        result_ = *v;
        return {};
      }
      return mismatch("ErrorValue");
    default: return {errors::InvalidType(kind)};
  }
}

ErrorList NativeToDataValueVisitor::VisitOptional(const OptionalType& type) {
  // An absent value succeeds here and gives an empty optional; lists, maps and records answer it
  // with ValueNil.
  if (native_values::IsAbsent(value_)) {
    result_ = data::NewOptionalValue();
    return {};
  }
  const BindingType& element = *type.ElementType();
  NativeRef content = value_;
  switch (element.Kind()) {
    case BindingKind::Opaque:
    case BindingKind::DynamicStruct:
    case BindingKind::AnyError:
      // The shared reference itself is the content.
      break;
    default:
      // Steps through one holder level: a std::optional<double> under an optional Double goes on
      // as the double inside. A value that is no holder is converted as it stands, such as the
      // Params map of LocalizableMessage, whose binding type is optional.
      if (value_.Type()->kind == NativeKind::Holder) {
        content = NativeRef(value_.Type()->content(), value_.Type()->get(value_.Address()));
      }
      break;
  }
  data::DataValuePtr inner;
  ErrorList errors = Nested(content, element, inner);
  if (!errors.empty()) return errors;
  result_ = data::NewOptionalValue(std::move(inner));
  return {};
}

ErrorList NativeToDataValueVisitor::VisitList(const BindingType& type, const BindingTypePtr& elementType) {
  const NativeRef value = native_values::Unwrap(value_);
  if (value.IsAbsent()) return {errors::ValueNil()};
  const NativeType& native = *value.Type();
  const bool isSet = type.Kind() == BindingKind::Set;
  const NativeKind wanted = isSet ? NativeKind::Set : NativeKind::Sequence;
  // The container must match the type's kind: a std::vector is refused for a set type, and a
  // std::set for a list type.
  if (native.kind != wanted) return {errors::UnexpectedValue(isSet ? "set" : "sequence", native.name)};

  auto list = data::NewListValue();
  ErrorList errors;
  if (!isSet) {
    const std::size_t size = native.size(value.Address());
    for (std::size_t i = 0; i < size; ++i) {
      data::DataValuePtr element;
      errors = Nested(NativeRef(native.content(), native.at(value.Address(), i)), *elementType, element);
      // The index counts from zero, so a failure in the third element is reported with
      // ListEntryInvalid(2). The elements converted before it are dropped with the list.
      if (!errors.empty()) return errors::Wrap(std::move(errors), errors::ListEntryInvalid(i));
      list->Add(std::move(element));
    }
  } else {
    // The callback can only say whether to go on, so its errors leave through the captured list.
    // The second argument is absent for a set.
    auto each = [&](NativeRef element, NativeRef) {
      data::DataValuePtr converted;
      errors = Nested(element, *elementType, converted);
      if (!errors.empty()) return false;
      list->Add(std::move(converted));
      return true;
    };
    // EntryVisitor keeps only a pointer to the callable, so it must be a named local that lives
    // through the walk.
    native.each(value.Address(), EntryVisitor(each));
    if (!errors.empty()) return errors::Wrap(std::move(errors), errors::SetInvalid());
  }
  result_ = std::move(list);
  return {};
}

ErrorList NativeToDataValueVisitor::VisitMap(const MapType& type) {
  const NativeRef value = native_values::Unwrap(value_);
  if (value.IsAbsent()) return {errors::ValueNil()};
  const NativeType& native = *value.Type();
  if (native.kind != NativeKind::Map) return {errors::UnexpectedValue("map", native.name)};

  // Both forms are created up front, but the mode decides which one is filled and returned. The
  // map {"a": 1} becomes a list with one key/value entry structure in JSON-RPC mode, and one
  // structure with the field "a" in REST mode.
  auto entries = data::NewListValue();                               // JSON-RPC form
  auto fields = data::NewStructValue(std::string(data::kMapStructName));  // REST form
  ErrorList errors;
  auto each = [&](NativeRef key, NativeRef entryValue) {
    data::DataValuePtr convertedKey;
    errors = Nested(key, *type.KeyType(), convertedKey);
    if (!errors.empty()) {
      errors = errors::Wrap(std::move(errors), errors::DictKeyInvalid());
      return false;
    }
    data::DataValuePtr convertedValue;
    errors = Nested(entryValue, *type.ValueType(), convertedValue);
    if (!errors.empty()) {
      // The key has already converted by now, so the error can name the entry by the native key's
      // text.
      errors = errors::Wrap(std::move(errors), errors::DictValueInvalid(native_values::KeyText(key)));
      return false;
    }
    if (!rest_) {
      entries->Add(data::NewStructValue(std::string(data::kMapEntryName),
                                        {{"key", std::move(convertedKey)}, {"value", std::move(convertedValue)}}));
      return true;
    }
    // A REST map is one structure whose field names are the keys' texts.
    if (auto s = data::As<data::StringValue>(convertedKey)) {
      fields->SetField(s->Value(), std::move(convertedValue));
    } else if (auto i = data::As<data::IntegerValue>(convertedKey)) {
      // Field names are strings, so an integer key goes in by its text.
      fields->SetField(i->String(), std::move(convertedValue));
    } else {
      // Reached in REST mode by keys that convert to neither a string nor an integer, such as
      // booleans. JSON-RPC mode returns before this check and takes them as entry keys.
      log::RuntimeLogger().Errorf("Expected one of StringType, IntegerType, IdType, EnumType or UriType but found %s",
                                  BindingKindName(type.KeyType()->Kind()));
      errors = {errors::DictKeyInvalid()};
      return false;
    }
    return true;
  };
  native.each(value.Address(), EntryVisitor(each));
  // The callback has already wrapped these with the key or value context, unlike the set walk,
  // which wraps after it ends.
  if (!errors.empty()) return errors;
  result_ = rest_ ? data::DataValuePtr(fields) : data::DataValuePtr(entries);
  return {};
}

// Serves structures and errors alike. The binding type's fields drive the loop, so native members
// it does not list are ignored, and names translates each wire name to the native member name.
ErrorList NativeToDataValueVisitor::VisitFielded(const FieldedType& type, const CanonicalFieldTable& names) {
  const NativeRef record = native_values::Unwrap(value_);
  if (record.IsAbsent()) return {errors::ValueNil()};
  if (record.Type()->kind != NativeKind::Record) return {errors::UnexpectedValue(type.Name(), record.Type()->name)};

  const bool isError = type.Kind() == BindingKind::Error;
  std::shared_ptr<data::FieldedValue> out;
  if (isError) {
    out = data::NewErrorValue(type.Name());
  } else {
    out = data::NewStructValue(type.Name());
  }
  for (const auto& [wireName, fieldType] : type.Fields()) {
    NativeRef member;
    auto name = names.find(wireName);
    const NativeMember* found = nullptr;
    // A NotWritable member is accepted because it is only read here. With no such member the view
    // stays absent: an optional field then becomes an empty optional, while an Integer field
    // fails.
    if (name != names.end() && record.Type()->LookupMember(name->second, &found) != MemberLookup::Missing) {
      member = NativeRef(found->type(), found->read(record.Address()));
      // A null holder or reference is an absent field.
      if (member.Type()->kind == NativeKind::Holder && member.Type()->get(member.Address()) == nullptr) member = {};
      if (auto ref = native_values::DataValueOf(member); ref && !*ref) member = {};
    }
    data::DataValuePtr converted;
    ErrorList errors = Nested(member, *fieldType, converted);
    // Each level adds its own field and type name, so an error deep in nested records carries the
    // path that leads to it.
    if (!errors.empty()) return errors::Wrap(std::move(errors), errors::FieldInvalid(wireName, type.Name()));
    out->SetField(wireName, std::move(converted));
  }
  if (!isError) {
    // The cast holds because out came from NewStructValue whenever isError is false.
    auto structValue = std::static_pointer_cast<data::StructValue>(out);
    // Validators see the converted structure, so they must run after the last field is set. Error
    // types have no such step.
    ErrorList errors = static_cast<const StructType&>(type).Validate(structValue);
    if (!errors.empty()) return errors;
  }
  result_ = std::move(out);
  return {};
}

// The value is already a data structure, so its fields are not converted; the type's validators
// alone decide whether it is passed on.
ErrorList NativeToDataValueVisitor::VisitDynamicStruct(const DynamicStructType& type) {
  const NativeRef value = native_values::Unwrap(value_);
  auto ref = native_values::DataValueOf(value);
  auto structValue = ref ? data::As<data::StructValue>(*ref) : nullptr;
  if (!structValue) {
    // The wording of the expected type depends on the mode; the check itself does not.
    const std::string_view expected = rest_ ? "StructValue" : NativeTypeOf<std::shared_ptr<data::StructValue>>().name;
    return {errors::UnexpectedValue(expected, TypeNameOf(value))};
  }
  ErrorList errors = type.Validate(structValue);
  if (!errors.empty()) return errors;
  result_ = std::move(structValue);
  return {};
}

}  // namespace plix::bindings
