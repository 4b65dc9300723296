// The host's view of a schema: every attribute and nested block with the
// modes the host is told (which differ from the declaration where the SDK
// applies defaults itself), plus the attributes the SDK adds: "id" on
// resources and data sources, and the "timeouts" block.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tfplugin/resource.hpp"
#include "tfplugin/schema.hpp"

namespace tfplugin::internal {

inline constexpr const char* kIdAttribute = "id";
inline constexpr const char* kTimeoutsBlock = "timeouts";

// How the host nests an attribute: a plain attribute, a list of blocks, or
// one optional block (the "timeouts" block).
enum class Nesting { None, List, Single };

struct Block;

struct Attribute {
  std::string name;
  Schema decl;  // as declared (synthetic for "id" and the timeouts block)
  // The modes the host sees.
  bool required = false;
  bool optional = false;
  bool computed = false;
  Nesting nesting = Nesting::None;
  // Element object of a block (List, Single) or of a computed list of blocks
  // (Nesting::None, served as a list-of-objects attribute).
  std::shared_ptr<const Block> block;

  bool IsBlock() const { return nesting != Nesting::None; }
  bool HoldsObjects() const { return block != nullptr; }
  bool HasDefault() const { return decl.defaultValue.has_value() || !decl.defaultEnv.empty(); }
};

struct Block {
  std::vector<Attribute> attributes;  // ordered by name
  const Attribute* Find(std::string_view name) const;
};

enum class BlockRole { Provider, Resource, DataSource };

std::shared_ptr<const Block> BuildBlock(const SchemaMap& schema, BlockRole role,
                                        const std::optional<ResourceTimeouts>& timeouts = std::nullopt);

// The name of a timeout in the timeouts block.
const char* TimeoutName(TimeoutKind kind);

}  // namespace tfplugin::internal
