#include "tfplugin/internal/state_data.hpp"

#include <charconv>

#include "tfplugin/internal/attribute_cursor.hpp"
#include "tfplugin/internal/duration.hpp"
#include "tfplugin/internal/value_shape.hpp"

namespace tfplugin::internal {

namespace {

constexpr std::chrono::minutes kFallbackTimeout{20};

std::vector<std::string> Split(const std::string& key) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t dot = key.find('.', start);
    parts.push_back(key.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) return parts;
    start = dot + 1;
  }
}

std::optional<size_t> IndexOf(const std::string& step) {
  size_t n = 0;
  auto [end, ec] = std::from_chars(step.data(), step.data() + step.size(), n);
  if (ec != std::errc() || end != step.data() + step.size() || step.empty()) return std::nullopt;
  return n;
}

const std::optional<std::chrono::milliseconds>& Declared(const ResourceTimeouts& t, TimeoutKind kind) {
  switch (kind) {
    case TimeoutKind::Create: return t.create;
    case TimeoutKind::Read: return t.read;
    case TimeoutKind::Update: return t.update;
    case TimeoutKind::Delete: return t.del;
    case TimeoutKind::Default: return t.default_;
  }
  return t.default_;
}

std::optional<std::chrono::milliseconds> Configured(const Value& timeouts, TimeoutKind kind) {
  const Value& text = timeouts.Get(TimeoutName(kind));
  if (text.kind() != Value::Kind::String) return std::nullopt;
  auto parsed = ParseGoDuration(text.AsString());
  if (!parsed) return std::nullopt;  // rejected when the configuration was validated
  return *parsed;
}

}  // namespace

StateData::StateData(std::shared_ptr<const Block> block, std::optional<ResourceTimeouts> timeouts, Value prior,
                     Value current)
    : block_(std::move(block)), timeouts_(std::move(timeouts)), prior_(std::move(prior)) {
  AttributeCursor values(current);
  for (const auto& attr : block_->attributes) current_.emplace_hint(current_.end(), attr.name, values.At(attr.name));
}

Value StateData::Lookup(const ValueMap& attributes, const std::string& key) const {
  const auto valueOf = [&](const Attribute& attr) -> Value {
    auto it = attributes.find(attr.name);
    return ZeroFilled(attr, it == attributes.end() ? Value() : it->second);
  };
  // Most keys name an attribute, with no steps inside it.
  if (key.find('.') == std::string::npos) {
    const Attribute* attr = block_->Find(key);
    return attr ? valueOf(*attr) : Value();
  }
  auto steps = Split(key);
  const Attribute* attr = block_->Find(steps.front());
  if (!attr) return Value();
  Value v = valueOf(*attr);
  for (size_t i = 1; i < steps.size(); ++i) {
    // Copied out first: the step lives inside `v`, which the assignment frees.
    Value next;
    if (v.kind() == Value::Kind::List) {
      auto index = IndexOf(steps[i]);
      if (!index || *index >= v.AsList().size()) return Value();
      next = v.AsList()[*index];
    } else {
      next = v.Get(steps[i]);
    }
    v = std::move(next);
  }
  return v;
}

Value StateData::Get(const std::string& key) const { return Lookup(current_, key); }

std::optional<Value> StateData::Raw(const std::string& key) const {
  if (key.find('.') == std::string::npos) {
    const Attribute* attr = block_->Find(key);
    if (!attr) return std::nullopt;
    return current_.at(attr->name);
  }
  auto steps = Split(key);
  const Attribute* attr = block_->Find(steps.front());
  if (!attr) return std::nullopt;
  // The raw values, not zero-filled: a null or unknown step stays one.
  Value v = current_.at(attr->name);
  for (size_t i = 1; i < steps.size() && !v.IsNull() && v.IsKnown(); ++i) {
    Value next;
    if (v.kind() == Value::Kind::List) {
      auto index = IndexOf(steps[i]);
      if (!index || *index >= v.AsList().size()) return std::nullopt;
      next = v.AsList()[*index];
    } else {
      next = v.Get(steps[i]);
    }
    v = std::move(next);
  }
  return v;
}

std::optional<Value> StateData::GetOk(const std::string& key) const {
  auto raw = Raw(key);
  if (!raw || raw->IsNull() || !raw->IsWhollyKnown()) return std::nullopt;
  return Lookup(current_, key);
}

bool StateData::IsKnown(const std::string& key) const {
  auto raw = Raw(key);
  return raw && raw->IsWhollyKnown();
}

Result StateData::Set(const std::string& key, Value value) {
  const Attribute* attr = block_->Find(key);
  if (!attr || attr->name == kTimeoutsBlock) return Fail("cannot set \"" + key + "\": no such attribute");
  auto conformed = Conform(*attr, value);
  if (!conformed) return Fail("cannot set \"" + key + "\": " + conformed.error());
  current_[key] = std::move(*conformed);
  written_.insert(key);
  return Ok();
}

std::string StateData::Id() const {
  auto it = current_.find(kIdAttribute);
  return it == current_.end() ? std::string() : it->second.AsString();
}

void StateData::SetId(std::string id) {
  current_[kIdAttribute] = Value(std::move(id));
  written_.insert(kIdAttribute);
}

bool StateData::HasChange(const std::string& key) const {
  auto [before, after] = GetChange(key);
  // An unknown planned value is a change whatever it turns out to be.
  const Attribute* attr = block_->Find(std::string_view(key).substr(0, key.find('.')));
  if (attr && !current_.at(attr->name).IsWhollyKnown()) return true;
  return !(before == after);
}

std::pair<Value, Value> StateData::GetChange(const std::string& key) const {
  return {Lookup(prior_.AsMap(), key), Get(key)};
}

std::chrono::milliseconds StateData::Timeout(TimeoutKind kind) const {
  auto it = current_.find(kTimeoutsBlock);
  const Value configured = it == current_.end() ? Value() : it->second;
  if (auto v = Configured(configured, kind)) return *v;
  if (timeouts_) {
    if (const auto& d = Declared(*timeouts_, kind)) return *d;
  }
  if (auto v = Configured(configured, TimeoutKind::Default)) return *v;
  if (timeouts_ && timeouts_->default_) return *timeouts_->default_;
  return kFallbackTimeout;
}

}  // namespace tfplugin::internal
