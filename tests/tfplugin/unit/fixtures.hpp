// Small schemas and helpers the SDK's unit tests share.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "tfplugin/internal/block.hpp"
#include "tfplugin/internal/defaults.hpp"
#include "tfplugin/schema.hpp"
#include "tfplugin/validation.hpp"

namespace tfplugin::fixtures {

using internal::BlockRole;

// A resource with one attribute of every kind the SDK declares.
inline SchemaMap ThingSchema() {
  return {
      {"name", String().Required().Validate(validation::StringIsNotEmpty())},
      {"size", Int().Optional().Default(Value(1)).Validate(validation::IntAtLeast(1))},
      {"region", String().Required().ForceNew()},
      {"token", String().Required().DefaultFromEnv("THING_TOKEN").Sensitive()},
      {"zone", String().Optional().DefaultFromEnv("THING_ZONE")},
      {"enabled", Bool().Optional()},
      {"note", String().Optional()},
      {"tags", ListOf(Schema::Type::String).Optional()},
      {"labels", MapOf(Schema::Type::String).Optional()},
      {"rule", ListOfBlocks({
                                {"port", Int().Required().ForceNew()},
                                {"proto", String().Optional().Default(Value("tcp"))},
                                {"rule_id", String().Computed()},
                            })
                   .Optional()},
      {"serial", String().Computed()},
      {"endpoints", ListOfBlocks({{"url", String().Computed()}}).Computed()},
  };
}

inline ResourceTimeouts ThingTimeouts() {
  ResourceTimeouts t;
  t.create = std::chrono::minutes(45);
  t.del = std::chrono::minutes(10);
  return t;
}

inline std::shared_ptr<const internal::Block> ThingBlock() {
  return internal::BuildBlock(ThingSchema(), BlockRole::Resource, ThingTimeouts());
}

// An environment of its own, so that tests never read the process's.
inline internal::EnvLookup FakeEnv(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](const std::string& name) -> std::optional<std::string> {
    auto it = vars.find(name);
    if (it == vars.end() || it->second.empty()) return std::nullopt;
    return it->second;
  };
}

inline Value Obj(ValueMap m) { return Value::Object(std::move(m)); }

// A block object with the given attributes; every other one null, and the
// block lists empty as the host sends them.
inline Value ThingConfig(ValueMap set) {
  ValueMap all;
  const auto block = ThingBlock();  // held: a temporary would die before the loop runs
  for (const auto& attr : block->attributes) {
    all[attr.name] = attr.nesting == internal::Nesting::List ? Value::List({}) : Value();
  }
  for (auto& [k, v] : set) all[k] = std::move(v);
  return Value::Object(std::move(all));
}

}  // namespace tfplugin::fixtures
