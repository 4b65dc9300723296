/*
 * Works out the value an unset attribute falls back to. DefaultFor takes its environment text from
 * the EnvLookup it is given, which may be ProcessEnvironment or any other source, and converts it
 * by the attribute's declared type. Its result has three outcomes that callers must tell apart: a
 * value, no default at all, or an error message.
 */
#include "tfplugin/internal/defaults.hpp"

#include <array>
#include <charconv>
#include <cstdlib>

namespace tfplugin::internal {

namespace {

// The boolean spellings the host language accepts.
std::optional<bool> ParseBool(const std::string& s) {
  static constexpr std::array<const char*, 6> kTrue{"1", "t", "T", "TRUE", "true", "True"};
  static constexpr std::array<const char*, 6> kFalse{"0", "f", "F", "FALSE", "false", "False"};
  for (const char* t : kTrue) {
    if (s == t) return true;
  }
  for (const char* f : kFalse) {
    if (s == f) return false;
  }
  return std::nullopt;
}

}  // namespace

EnvLookup ProcessEnvironment() {
  return [](const std::string& name) -> std::optional<std::string> {
    const char* v = std::getenv(name.c_str());
    if (!v || !*v) return std::nullopt;
    // Copied at once, because a later change to the environment may invalidate the pointer getenv
    // returned.
    return std::string(v);
  };
}

std::expected<std::optional<Value>, std::string> DefaultFor(const Attribute& attr, const EnvLookup& env) {
  // A fixed default wins outright: the environment variable is not even looked up, so a malformed
  // value in it causes no error.
  if (attr.decl.defaultValue) return attr.decl.defaultValue;
  if (attr.decl.defaultEnv.empty()) return std::nullopt;
  auto text = env(attr.decl.defaultEnv);
  if (!text) return std::nullopt;
  // Dereferences text, so it may be called only after the check above has found a value.
  const auto invalid = [&](const char* what) {
    return std::unexpected("the environment variable " + attr.decl.defaultEnv + " (" + *text + ") is not a valid " +
                           what + " for " + attr.name);
  };
  switch (attr.decl.type) {
    case Schema::Type::String: return Value(*text);
    case Schema::Type::Int: {
      int64_t n = 0;
      auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), n);
      // Both tests are needed: "12x" parses as 12 without an error but stops before the x, while a
      // number beyond 64 bits sets ec. Leading spaces and a plus sign are refused too.
      if (ec != std::errc() || end != text->data() + text->size()) return invalid("integer");
      return Value(n);
    }
    case Schema::Type::Bool: {
      auto b = ParseBool(*text);
      if (!b) return invalid("boolean");
      return Value(*b);
    }
    // Other types have no conversion from text here, so a variable set for one of them is reported
    // instead of ignored.
    default: return invalid("value");
  }
}

Diagnostic MissingRequired(const Path& path) {
  return Diagnostic{
      .severity = Diagnostic::Severity::Error,
      .summary = "Missing required argument",
      .detail = "The argument \"" + (path.empty() ? std::string() : path.back()) +
                "\" is required, but no definition was found.",
      .attributePath = path,
  };
}

}  // namespace tfplugin::internal
