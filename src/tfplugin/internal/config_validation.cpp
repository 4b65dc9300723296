#include "tfplugin/internal/config_validation.hpp"

namespace tfplugin::internal {

namespace {

std::string KeyOf(const Path& path) {
  std::string key;
  for (const auto& step : path) {
    if (!key.empty()) key += '.';
    key += step;
  }
  return key;
}

void ValidateObject(const Block& block, const Value& config, const Path& path, const EnvLookup& env,
                    Diagnostics& diags);

void ValidateAttribute(const Attribute& attr, const Value& value, const Path& path, const EnvLookup& env,
                       Diagnostics& diags) {
  if (value.IsUnknown()) return;  // checked again at plan, once known
  if (attr.nesting == Nesting::Single) {
    ValidateObject(*attr.block, value, path, env, diags);
    return;
  }
  if (attr.nesting == Nesting::List) {
    const auto& items = value.AsList();
    for (size_t i = 0; i < items.size(); ++i) {
      ValidateObject(*attr.block, items[i], Append(path, std::to_string(i)), env, diags);
    }
    return;
  }
  if (value.IsNull()) {
    // The host checks required attributes itself, except those it was told
    // are optional because the SDK supplies their default.
    if (!attr.HasDefault()) return;
    auto fallback = DefaultFor(attr, env);
    if (!fallback) {
      diags.push_back(Diagnostic{.summary = fallback.error(), .attributePath = path});
    } else if (!*fallback && attr.decl.required) {
      diags.push_back(MissingRequired(path));
    }
    return;
  }
  if (!attr.decl.validate || !value.IsWhollyKnown()) return;
  for (auto& message : attr.decl.validate(value, KeyOf(path))) {
    diags.push_back(Diagnostic{.summary = std::move(message), .attributePath = path});
  }
}

void ValidateObject(const Block& block, const Value& config, const Path& path, const EnvLookup& env,
                    Diagnostics& diags) {
  if (config.IsNull() || config.IsUnknown()) return;
  for (const auto& attr : block.attributes) {
    ValidateAttribute(attr, config.Get(attr.name), Append(path, attr.name), env, diags);
  }
}

}  // namespace

Diagnostics ValidateConfig(const Block& block, const Value& config, const EnvLookup& env) {
  Diagnostics diags;
  ValidateObject(block, config.IsNull() ? Value::Object({}) : config, {}, env, diags);
  return diags;
}

}  // namespace tfplugin::internal
