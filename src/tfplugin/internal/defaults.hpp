// Defaults of unset attributes: a fixed value or an environment variable.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tfplugin/diagnostics.hpp"
#include "tfplugin/internal/block.hpp"
#include "tfplugin/value.hpp"

namespace tfplugin::internal {

// An attribute path: names, and decimal indexes for list elements.
using Path = std::vector<std::string>;

inline Path Append(Path path, std::string step) {
  path.push_back(std::move(step));
  return path;
}

// Reads an environment variable; nullopt when it is unset or empty.
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;
EnvLookup ProcessEnvironment();

// The value an unset attribute takes: its fixed default, else the value of
// its environment variable converted to the attribute's type; nullopt when
// it has neither. An environment value of the wrong form is an error.
std::expected<std::optional<Value>, std::string> DefaultFor(const Attribute& attr, const EnvLookup& env);

// The host's own diagnostic for a required argument that is not there.
Diagnostic MissingRequired(const Path& path);

}  // namespace tfplugin::internal
