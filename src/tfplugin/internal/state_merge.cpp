#include "tfplugin/internal/state_merge.hpp"

#include <algorithm>

#include "tfplugin/internal/attribute_cursor.hpp"
#include "tfplugin/internal/value_shape.hpp"

namespace tfplugin::internal {

namespace {

Value MergeAttribute(const Attribute& attr, const Value& planned, const Value& written) {
  if (planned.IsWhollyKnown()) return planned;
  if (planned.IsUnknown()) return UnknownsAsNull(written);
  if (attr.nesting == Nesting::Single) return MergeApplied(*attr.block, planned, written);
  if (attr.HoldsObjects() && written.kind() == Value::Kind::List &&
      written.AsList().size() == planned.AsList().size()) {
    ValueList items;
    for (size_t i = 0; i < planned.AsList().size(); ++i) {
      items.push_back(MergeApplied(*attr.block, planned.AsList()[i], written.AsList()[i]));
    }
    return Value::List(std::move(items));
  }
  return UnknownsAsNull(written);
}

}  // namespace

Value MergeApplied(const Block& block, const Value& planned, const Value& written) {
  if (planned.IsWhollyKnown()) return planned;
  if (planned.IsUnknown()) return UnknownsAsNull(written);
  ValueMap out;
  AttributeCursor plannedValues(planned), writtenValues(written);
  for (const auto& attr : block.attributes) {
    out.emplace_hint(out.end(), attr.name,
                     MergeAttribute(attr, plannedValues.At(attr.name), writtenValues.At(attr.name)));
  }
  return Value::Object(std::move(out));
}

Value NormalizeRead(const Block& block, const Value& prior, const Value& written) {
  if (written.IsNull()) return written;
  ValueMap out;
  AttributeCursor priorValues(prior), writtenValues(written);
  for (const auto& attr : block.attributes) {
    const Value& before = priorValues.At(attr.name);
    Value after = UnknownsAsNull(writtenValues.At(attr.name));
    if (attr.nesting == Nesting::List && after.kind() == Value::Kind::List) {
      ValueList items;
      for (size_t i = 0; i < after.AsList().size(); ++i) {
        const auto& priorItems = before.AsList();
        items.push_back(
            NormalizeRead(*attr.block, i < priorItems.size() ? priorItems[i] : Value::Null(), after.AsList()[i]));
      }
      after = Value::List(std::move(items));
    } else if (attr.nesting == Nesting::None && !attr.computed && before.IsNull() && IsZeroOrNull(attr, after)) {
      after = Value();
    }
    out.emplace_hint(out.end(), attr.name, std::move(after));
  }
  return Value::Object(std::move(out));
}

Value WithFixedDefaults(const Block& block, const Value& state) {
  if (state.IsNull()) return state;
  const auto unsetWithDefault = [&](const Attribute& attr) {
    return attr.nesting == Nesting::None && attr.decl.defaultValue && state.Get(attr.name).IsNull();
  };
  // Nearly always every default is already there: the state is kept as it is.
  if (std::none_of(block.attributes.begin(), block.attributes.end(), unsetWithDefault)) return state;
  ValueMap out = state.AsMap();
  for (const auto& attr : block.attributes) {
    if (attr.nesting != Nesting::None || !attr.decl.defaultValue) continue;
    Value& v = out[attr.name];
    if (v.IsNull()) v = *attr.decl.defaultValue;
  }
  return Value::Object(std::move(out));
}

Value KeepPriorUnwritten(const Block& block, const Value& prior, const Value& planned, const Value& written,
                         const std::function<bool(const std::string&)>& wasWritten) {
  // What the handler wrote counts as a read would: an empty value written
  // into an attribute the prior state held null stays null.
  const Value read = WithFixedDefaults(block, NormalizeRead(block, prior, written));
  ValueMap out;
  for (const auto& attr : block.attributes) {
    Value v;
    if (attr.name == kIdAttribute || wasWritten(attr.name)) {
      v = read.Get(attr.name);
    } else if (attr.name == kTimeoutsBlock) {
      v = UnknownsAsNull(planned.Get(attr.name));
    } else {
      v = prior.Get(attr.name);
    }
    out.emplace_hint(out.end(), attr.name, std::move(v));
  }
  return Value::Object(std::move(out));
}

}  // namespace tfplugin::internal
