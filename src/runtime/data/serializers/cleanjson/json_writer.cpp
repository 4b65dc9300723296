/*
 * Renders a tree of data values as compact JSON by walking it depth first and appending to a
 * single string. AppendJson chooses the form from the value's type tag; for containers it hands
 * over to AppendObject or AppendArray, which call it again for each member that is present. The
 * first failure at any depth stops the walk and is passed up unchanged. Text appended before it is
 * not rolled back, so the buffer is of use only after success.
 */
#include "runtime/data/serializers/cleanjson/json_writer.hpp"

#include <charconv>

#include "runtime/bindings/base64.hpp"
#include "runtime/data/data_values.hpp"
#include "runtime/data/serializers/cleanjson/json_text.hpp"
#include "runtime/l10n/runtime_error.hpp"
#include "runtime/log/print_args.hpp"

namespace plix::cleanjson {

namespace {

using data::DataType;
using data::DataValuePtr;

// Missing values and unset optionals have no place in objects and arrays.
bool IsAbsent(const DataValuePtr& value) {
  // The type test comes first because it is what makes the unchecked cast valid. Only the
  // outermost optional is examined: a set optional that holds an unset one counts as present and
  // is written as null.
  return !value || (value->Type() == DataType::Optional && !static_cast<const data::OptionalValue&>(*value).IsSet());
}

// The std::map field table is ordered by byte-wise name comparison, which
// is the member order the output needs.
WriteResult AppendObject(std::string& out, const data::FieldTable& fields) {
  out += '{';
  // Tracks whether a member has been written, not whether one has been visited, so skipped members
  // leave no stray comma: a unset, b = 1, c = 2 gives {"b":1,"c":2}, and an object with nothing
  // present gives {}.
  bool first = true;
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    const auto& [name, value] = *it;
    // The tree is walked by pointer, one cache miss per member: asking for
    // the next member's value now overlaps that miss with this member's
    // writing.
    if (auto next = std::next(it); next != fields.end()) __builtin_prefetch(next->second.get());
    // Must come before the comma and the name are written, and it also guards the dereference of
    // value below.
    if (IsAbsent(value)) continue;
    if (!first) out += ',';
    first = false;
    AppendJsonString(out, name);
    out += ':';
    if (auto written = AppendJson(out, *value); !written) return written;
  }
  out += '}';
  return {};
}

// Dropped elements close the gap, so positions can shift: 1, unset, 3 becomes [1,3].
WriteResult AppendArray(std::string& out, const std::vector<DataValuePtr>& elements) {
  out += '[';
  bool first = true;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const auto& element = elements[i];
    // The index test keeps the read of the next slot inside the vector. A null pointer in that
    // slot needs no test, since a prefetch does not fault on a bad address.
    if (i + 1 < elements.size()) __builtin_prefetch(elements[i + 1].get());
    if (IsAbsent(element)) continue;
    if (!first) out += ',';
    first = false;
    if (auto written = AppendJson(out, *element); !written) return written;
  }
  out += ']';
  return {};
}

WriteResult AppendDouble(std::string& out, double value) {
  if (AppendJsonDouble(out, value)) return {};
  return std::unexpected("json: unsupported value: " + log::DoubleText(value));
}

// The longest 64-bit integer, -9223372036854775808, takes 20 characters, so the conversion cannot
// run out of room and its error code is ignored. to_chars writes no terminating zero, hence the
// append by range.
void AppendInteger(std::string& out, std::int64_t value) {
  char text[24];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  out.append(text, end);
}

// An unchecked downcast: V must be the class that belongs to the type tag the caller has just
// matched.
template <class V>
const V& Of(const data::DataValue& value) {
  return static_cast<const V&>(value);
}

}  // namespace

// Must accept the same types as the switch in AppendJson. True speaks for the type alone: a NaN
// double, or a list holding an unsupported value, still fails when written.
bool HasJsonForm(DataType type) {
  switch (type) {
    case DataType::Structure:
    case DataType::Error:
    case DataType::List:
    case DataType::Optional:
    case DataType::Void:
    case DataType::String:
    case DataType::Secret:
    case DataType::Blob:
    case DataType::Boolean:
    case DataType::Integer:
    case DataType::Double: return true;
    default: return false;
  }
}

WriteResult AppendJson(std::string& out, const data::DataValue& value) {
  switch (value.Type()) {
    case DataType::Structure: return AppendObject(out, Of<data::StructValue>(value).Fields());
    case DataType::Error: return AppendObject(out, Of<data::ErrorValue>(value).Fields());
    case DataType::List: return AppendArray(out, Of<data::ListValue>(value).List());
    case DataType::Optional: {
      const auto& held = Of<data::OptionalValue>(value).Value();
      // Reached for an unset optional at the root or directly inside another optional; in objects
      // and arrays IsAbsent has already left it out.
      if (!held) {
        out += "null";
        return {};
      }
      return AppendJson(out, *held);
    }
    case DataType::Void: out += "null"; return {};
    case DataType::String: AppendJsonString(out, Of<data::StringValue>(value).Value()); return {};
    case DataType::Secret: AppendJsonString(out, Of<data::SecretValue>(value).Value()); return {};
    case DataType::Blob:
      // The Base64 alphabet and its padding need no escaping.
      out += '"';
      out += bindings::Base64Encode(Of<data::BlobValue>(value).Value());
      out += '"';
      return {};
    case DataType::Boolean: out += Of<data::BooleanValue>(value).Value() ? "true" : "false"; return {};
    case DataType::Integer: AppendInteger(out, Of<data::IntegerValue>(value).Value()); return {};
    case DataType::Double: return AppendDouble(out, Of<data::DoubleValue>(value).Value());
    default:
      return std::unexpected(l10n::NewRuntimeError("plix.data.serializers.rest.datavalue.error",
                                                   {{"type", std::string(data::TypeName(value.Type()))}})
                                 .Text());
  }
}

}  // namespace plix::cleanjson
