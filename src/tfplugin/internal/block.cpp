#include "tfplugin/internal/block.hpp"

#include <algorithm>

#include "tfplugin/internal/duration.hpp"

namespace tfplugin::internal {

namespace {

std::shared_ptr<const Block> NestedBlock(const SchemaMap& schema, BlockRole role);

void SortByName(Block& block) {
  std::sort(block.attributes.begin(), block.attributes.end(),
            [](const Attribute& x, const Attribute& y) { return x.name < y.name; });
}

// Every attribute the host sees null in the configuration must stay null
// in the plan unless it is computed; an attribute the SDK fills with a
// default is therefore computed to the host, and a required one with a
// default is optional to it (the SDK reports it missing itself).
Attribute FromDeclaration(const std::string& name, const Schema& decl, BlockRole role) {
  Attribute a{.name = name, .decl = decl};
  const bool hasDefault = a.HasDefault();
  a.required = decl.required && !hasDefault;
  a.optional = decl.optional || (decl.required && hasDefault);
  a.computed = decl.computed || (hasDefault && role != BlockRole::Provider);
  if (decl.elemBlock) {
    const bool computedOnly = decl.computed && !decl.required && !decl.optional;
    a.nesting = computedOnly ? Nesting::None : Nesting::List;
    // Blocks have no modes of their own to the host.
    if (a.nesting == Nesting::List) a.required = a.optional = a.computed = false;
    a.block = NestedBlock(*decl.elemBlock, role);
  }
  return a;
}

Attribute IdAttribute(const SchemaMap& schema, BlockRole role) {
  auto it = schema.find(kIdAttribute);
  Attribute a = it != schema.end() ? FromDeclaration(kIdAttribute, it->second, role)
                                   : Attribute{.name = kIdAttribute, .decl = tfplugin::String().Computed()};
  a.computed = a.decl.computed = true;
  a.required = false;
  return a;
}

// A timeout under a millisecond (zero, negative) would end every wait
// before its first poll.
ValidateFunc DurationValidator() {
  return [](const Value& value, const std::string& key) -> std::vector<std::string> {
    auto parsed = ParseGoDuration(value.AsString());
    if (!parsed) return {parsed.error()};
    if (parsed->count() <= 0) return {"expected " + key + " to be a duration of at least 1ms, got " + value.AsString()};
    return {};
  };
}

// "How long the create may take (default 300 minutes), ...": the default
// is what a user most needs to know of a timeout, and the host shows no
// other place for it.
std::string TimeoutDescription(TimeoutKind kind, std::chrono::milliseconds declared) {
  using namespace std::chrono;
  std::string amount;
  if (declared % minutes(1) == milliseconds(0)) {
    const auto n = duration_cast<minutes>(declared).count();
    amount = std::to_string(n) + (n == 1 ? " minute" : " minutes");
  } else {
    const auto n = duration_cast<seconds>(declared).count();
    amount = std::to_string(n) + (n == 1 ? " second" : " seconds");
  }
  const std::string operation =
      kind == TimeoutKind::Default ? "any operation" : std::string("the ") + TimeoutName(kind);
  return "How long " + operation + " may take (default " + amount + "), as a duration such as \"90m\" or \"6h\".";
}

Attribute TimeoutsBlock(const ResourceTimeouts& t) {
  auto block = std::make_shared<Block>();
  auto add = [&](const std::optional<std::chrono::milliseconds>& declared, TimeoutKind kind) {
    if (!declared) return;
    block->attributes.push_back(Attribute{
        .name = TimeoutName(kind),
        .decl = tfplugin::String()
                    .Optional()
                    .Validate(DurationValidator())
                    .Description(TimeoutDescription(kind, *declared)),
        .optional = true,
    });
  };
  add(t.create, TimeoutKind::Create);
  add(t.read, TimeoutKind::Read);
  add(t.update, TimeoutKind::Update);
  add(t.del, TimeoutKind::Delete);
  add(t.default_, TimeoutKind::Default);
  SortByName(*block);
  return Attribute{.name = kTimeoutsBlock,
                   .decl = tfplugin::String().Optional(),
                   .nesting = Nesting::Single,
                   .block = std::move(block)};
}

std::shared_ptr<const Block> NestedBlock(const SchemaMap& schema, BlockRole role) {
  auto block = std::make_shared<Block>();
  for (const auto& [name, decl] : schema) block->attributes.push_back(FromDeclaration(name, decl, role));
  return block;  // a std::map iterates in name order already
}

}  // namespace

const Attribute* Block::Find(std::string_view name) const {
  auto it = std::lower_bound(attributes.begin(), attributes.end(), name,
                             [](const Attribute& a, std::string_view n) { return a.name < n; });
  return it != attributes.end() && it->name == name ? &*it : nullptr;
}

std::shared_ptr<const Block> BuildBlock(const SchemaMap& schema, BlockRole role,
                                        const std::optional<ResourceTimeouts>& timeouts) {
  auto block = std::make_shared<Block>();
  const bool hasId = role != BlockRole::Provider;
  const bool hasTimeouts = role == BlockRole::Resource && timeouts.has_value();
  for (const auto& [name, decl] : schema) {
    if (hasId && name == kIdAttribute) continue;
    if (hasTimeouts && name == kTimeoutsBlock) continue;
    block->attributes.push_back(FromDeclaration(name, decl, role));
  }
  if (hasId) block->attributes.push_back(IdAttribute(schema, role));
  if (hasTimeouts) block->attributes.push_back(TimeoutsBlock(*timeouts));
  SortByName(*block);
  return block;
}

const char* TimeoutName(TimeoutKind kind) {
  switch (kind) {
    case TimeoutKind::Create: return "create";
    case TimeoutKind::Read: return "read";
    case TimeoutKind::Update: return "update";
    case TimeoutKind::Delete: return "delete";
    case TimeoutKind::Default: return "default";
  }
  return "default";
}

}  // namespace tfplugin::internal
