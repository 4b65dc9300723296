// Declaring attributes: type, mode, defaults, validation, description.
//
//   {"num_host", tfplugin::Int().Required().Validate(validation::IntAtLeast(1))}
//   {"region", tfplugin::String().Required().ForceNew()}
//   {"tags", tfplugin::ListOf(tfplugin::Schema::Type::String).Optional()}
//   {"block", tfplugin::ListOfBlocks(nested_schema_map).Optional().ForceNew()}
//   {"vpc_cidr", tfplugin::String().Optional().Computed().ForceNew()}  // the service chooses when unset
//   {"node", tfplugin::MapOf(tfplugin::Schema::Type::String).Computed().RecomputedWhenChanged({"suffix"})}
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tfplugin/validation.hpp"
#include "tfplugin/value.hpp"

namespace tfplugin {

struct Schema;
using SchemaMap = std::map<std::string, Schema>;

struct Schema {
  enum class Type { String, Int, Bool, List, Map };

  Type type = Type::String;
  bool required = false;
  bool optional = false;
  // Optional and computed: left out of the configuration, the attribute
  // keeps what the state holds (unknown on a create); set, it is compared.
  bool computed = false;
  bool forceNew = false;  // a change replaces the object
  bool sensitive = false;
  std::string description;
  std::optional<Value> defaultValue;
  // Environment variable read when the attribute is not configured.
  std::string defaultEnv;
  ValidateFunc validate;
  // Element of a list or map of primitives.
  Type elemType = Type::String;
  // Element of a list of nested blocks; set means the list holds blocks.
  std::shared_ptr<const SchemaMap> elemBlock;
  // Computed attributes only: names of sibling attributes whose planned
  // change makes this one unknown in the plan, because the apply that makes
  // the change also makes a new value of this one.
  std::vector<std::string> recomputedWhenChanged;

  Schema&& Required() && {
    required = true;
    return std::move(*this);
  }
  Schema&& Optional() && {
    optional = true;
    return std::move(*this);
  }
  Schema&& Computed() && {
    computed = true;
    return std::move(*this);
  }
  Schema&& ForceNew() && {
    forceNew = true;
    return std::move(*this);
  }
  Schema&& Sensitive() && {
    sensitive = true;
    return std::move(*this);
  }
  Schema&& Description(std::string d) && {
    description = std::move(d);
    return std::move(*this);
  }
  Schema&& Default(Value v) && {
    defaultValue = std::move(v);
    return std::move(*this);
  }
  Schema&& DefaultFromEnv(std::string var) && {
    defaultEnv = std::move(var);
    return std::move(*this);
  }
  Schema&& RecomputedWhenChanged(std::vector<std::string> attributes) && {
    recomputedWhenChanged = std::move(attributes);
    return std::move(*this);
  }
  Schema&& Validate(ValidateFunc f) && {
    validate = std::move(f);
    return std::move(*this);
  }
};

// Plain assignments rather than designated initializers: those make
// -Wextra warn about every member left out, in every file including this.
inline Schema SchemaOf(Schema::Type type, Schema::Type elem = Schema::Type::String) {
  Schema s;
  s.type = type;
  s.elemType = elem;
  return s;
}
inline Schema String() { return SchemaOf(Schema::Type::String); }
inline Schema Int() { return SchemaOf(Schema::Type::Int); }
inline Schema Bool() { return SchemaOf(Schema::Type::Bool); }
inline Schema ListOf(Schema::Type elem) { return SchemaOf(Schema::Type::List, elem); }
inline Schema MapOf(Schema::Type elem) { return SchemaOf(Schema::Type::Map, elem); }
inline Schema ListOfBlocks(SchemaMap block) {
  Schema s = SchemaOf(Schema::Type::List);
  s.elemBlock = std::make_shared<const SchemaMap>(std::move(block));
  return s;
}

}  // namespace tfplugin
