#include "tfplugin/internal/config_validation.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>

#include "tfplugin/internal/attribute_cursor.hpp"

namespace tfplugin::internal {

namespace {

// The shortest text that reads back as the same number (2.5, 1e+30).
std::string NumberText(double d) {
  std::array<char, 64> buf{};
  auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), d);
  return ec == std::errc() ? std::string(buf.data(), end) : std::string("a number");
}

// Why a number does not fit an integer attribute: the host's numbers are
// arbitrary decimals, the attribute holds a signed 64-bit whole number.
// Numbers beyond that range arrive as doubles.
std::optional<std::string> IntegerProblem(const Value& v, const std::string& key) {
  if (v.kind() != Value::Kind::Number || v.HoldsInteger()) return std::nullopt;
  const double d = v.AsDouble();
  if (std::isfinite(d) && std::trunc(d) != d) return "expected " + key + " to be a whole number, got " + NumberText(d);
  // 2^63 is the first whole double beyond the range, -2^63 the last inside.
  if (d >= -9223372036854775808.0 && d < 9223372036854775808.0) return std::nullopt;
  return "expected " + key + " to be a whole number from -9223372036854775808 to 9223372036854775807, got " +
         NumberText(d);
}

// The integer problems of a value of the attribute: the value itself, or
// the elements of a list or map of integers.
std::vector<std::string> IntegerProblems(const Attribute& attr, const Value& value, const std::string& key) {
  std::vector<std::string> out;
  if (attr.decl.type == Schema::Type::Int) {
    if (auto p = IntegerProblem(value, key)) out.push_back(std::move(*p));
  } else if (attr.decl.elemType == Schema::Type::Int && !attr.decl.elemBlock) {
    if (attr.decl.type == Schema::Type::List) {
      const auto& items = value.AsList();
      for (size_t i = 0; i < items.size(); ++i) {
        if (auto p = IntegerProblem(items[i], key + "." + std::to_string(i))) out.push_back(std::move(*p));
      }
    } else if (attr.decl.type == Schema::Type::Map) {
      for (const auto& [k, item] : value.AsMap()) {
        if (auto p = IntegerProblem(item, key + "." + k)) out.push_back(std::move(*p));
      }
    }
  }
  return out;
}

Diagnostic NullRequired(const Path& path) {
  return Diagnostic{
      .severity = Diagnostic::Severity::Error,
      .summary = "Missing required argument",
      .detail = "The argument \"" + (path.empty() ? std::string() : path.back()) + "\" is required and cannot be null.",
      .attributePath = path,
  };
}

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

// `parent` is the path of the object holding the attribute; the
// attribute's own path is built only where something needs it.
void ValidateAttribute(const Attribute& attr, const Value& value, const Path& parent, const EnvLookup& env,
                       Diagnostics& diags) {
  if (value.IsUnknown()) return;  // checked again at plan, once known
  const auto path = [&] { return Append(parent, attr.name); };
  if (attr.nesting == Nesting::Single) {
    ValidateObject(*attr.block, value, path(), env, diags);
    return;
  }
  if (attr.nesting == Nesting::List) {
    const auto& items = value.AsList();
    if (items.empty()) return;
    const Path here = path();
    for (size_t i = 0; i < items.size(); ++i) {
      ValidateObject(*attr.block, items[i], Append(here, std::to_string(i)), env, diags);
    }
    return;
  }
  if (value.IsNull()) {
    // The host checks that a required attribute is present, but lets an
    // explicit null through; those it was told are optional because the
    // SDK supplies their default are the SDK's to check in full.
    if (!attr.HasDefault()) {
      if (attr.decl.required) diags.push_back(NullRequired(path()));
      return;
    }
    auto fallback = DefaultFor(attr, env);
    if (!fallback) {
      diags.push_back(Diagnostic{.summary = fallback.error(), .attributePath = path()});
    } else if (!*fallback && attr.decl.required) {
      diags.push_back(MissingRequired(path()));
    }
    return;
  }
  const bool checksIntegers = attr.decl.type == Schema::Type::Int || attr.decl.elemType == Schema::Type::Int;
  if (!checksIntegers && !attr.decl.validate) return;
  const Path here = path();
  // A number that does not fit is reported alone: the validators would
  // judge a truncated value.
  auto problems = IntegerProblems(attr, value, KeyOf(here));
  for (auto& message : problems) diags.push_back(Diagnostic{.summary = std::move(message), .attributePath = here});
  if (!problems.empty() || !attr.decl.validate || !value.IsWhollyKnown()) return;
  for (auto& message : attr.decl.validate(value, KeyOf(here))) {
    diags.push_back(Diagnostic{.summary = std::move(message), .attributePath = here});
  }
}

void ValidateObject(const Block& block, const Value& config, const Path& path, const EnvLookup& env,
                    Diagnostics& diags) {
  if (config.IsNull() || config.IsUnknown()) return;
  AttributeCursor values(config);
  for (const auto& attr : block.attributes) ValidateAttribute(attr, values.At(attr.name), path, env, diags);
}

}  // namespace

Diagnostics ValidateConfig(const Block& block, const Value& config, const EnvLookup& env) {
  Diagnostics diags;
  ValidateObject(block, config.IsNull() ? Value::Object({}) : config, {}, env, diags);
  return diags;
}

}  // namespace tfplugin::internal
