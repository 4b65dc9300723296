// A resource type or data source: its schema and its handlers.
#pragma once

#include <any>
#include <chrono>
#include <functional>
#include <optional>

#include "tfplugin/context.hpp"
#include "tfplugin/diagnostics.hpp"
#include "tfplugin/resource_data.hpp"
#include "tfplugin/schema.hpp"

namespace tfplugin {

// `meta` is the value the provider's configure function returned.
using CrudFunc = std::function<Result(Context& ctx, ResourceData& d, const std::any& meta)>;
using CustomizeDiffFunc = std::function<Result(Context& ctx, const ResourceDiff& diff, const std::any& meta)>;

// Per-operation timeouts with their defaults; a declared operation appears in
// the resource's `timeouts` block, where the user may override it.
struct ResourceTimeouts {
  std::optional<std::chrono::milliseconds> create;
  std::optional<std::chrono::milliseconds> read;
  std::optional<std::chrono::milliseconds> update;
  std::optional<std::chrono::milliseconds> del;
  std::optional<std::chrono::milliseconds> default_;
};

struct Resource {
  SchemaMap schema;
  CrudFunc create;
  CrudFunc read;  // the only handler of a data source
  CrudFunc update;
  CrudFunc del;
  // Import hands the given id through unchanged; the host then reads.
  bool importPassthrough = false;
  CustomizeDiffFunc customizeDiff;
  std::optional<ResourceTimeouts> timeouts;
  std::string description;
};

}  // namespace tfplugin
