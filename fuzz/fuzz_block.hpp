// What the SDK's fuzz targets share: a resource block with every shape a
// schema can declare (nested blocks, lists, maps, defaults, a sensitive
// value, timeouts), and the way a target reports a broken check.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "tfplugin/internal/block.hpp"

namespace fuzzing {

inline std::shared_ptr<const tfplugin::internal::Block> FuzzBlock() {
  using namespace tfplugin;
  SchemaMap nested = {
      {"name", String().Required()},
      {"size", Int().Optional()},
      {"tags", ListOf(Schema::Type::String).Optional()},
  };
  SchemaMap schema = {
      {"name", String().Required()},
      {"count", Int().Optional()},
      {"enabled", Bool().Optional().Default(Value(true))},
      {"zones", ListOf(Schema::Type::String).Optional()},
      {"sizes", ListOf(Schema::Type::Int).Optional()},
      {"labels", MapOf(Schema::Type::String).Optional()},
      {"limits", MapOf(Schema::Type::Int).Optional()},
      {"rule", ListOfBlocks(nested).Optional()},
      {"nodes", ListOfBlocks(nested).Computed()},
      {"secret", String().Optional().Sensitive()},
  };
  ResourceTimeouts timeouts;
  timeouts.create = std::chrono::minutes(30);
  timeouts.del = std::chrono::minutes(10);
  return internal::BuildBlock(schema, internal::BlockRole::Resource, timeouts);
}

[[noreturn]] inline void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

}  // namespace fuzzing
