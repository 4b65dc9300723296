#include "tfplugin/internal/planner.hpp"

#include "tfplugin/internal/attribute_cursor.hpp"
#include "tfplugin/internal/value_shape.hpp"

namespace tfplugin::internal {

namespace {

struct Planner {
  const EnvLookup& env;
  bool replacing = false;

  Value PlanObject(const Block& block, const Value& prior, const Value& config) {
    if (config.IsNull() || config.IsUnknown()) return config;
    // A new object (or a new block element) has no prior values to keep.
    const bool fresh = prior.IsNull() || replacing;
    // Most plans change nothing: while every attribute is planned as it
    // was, the prior object is the plan, and no map is built until one
    // differs. The prior object must then hold the block's attributes alone.
    bool asBefore = !fresh && HoldsExactly(block, prior);
    std::size_t kept = 0;  // the leading attributes planned as they were
    ValueMap out;
    AttributeCursor priorValues(prior), configured(config);
    // In the block's order, which is the map's: each goes in at the end.
    for (const auto& attr : block.attributes) {
      const Value& before = priorValues.At(attr.name);
      Value planned = PlanAttribute(attr, before, configured.At(attr.name), fresh);
      if (asBefore) {
        if (planned == before) {
          ++kept;
          continue;
        }
        asBefore = false;
        AttributeCursor keptValues(prior);
        for (std::size_t i = 0; i < kept; ++i) {
          const std::string& name = block.attributes[i].name;
          out.emplace_hint(out.end(), name, keptValues.At(name));
        }
      }
      out.emplace_hint(out.end(), attr.name, std::move(planned));
    }
    if (asBefore) {
      if (!MarksAnyRecomputed(block, prior, config)) return prior;
      out = prior.AsMap();
    }
    if (!fresh) MarkRecomputed(block, prior, config, out);
    return Value::Object(std::move(out));
  }

  // Whether `object` has an entry for each attribute of the block and no other.
  static bool HoldsExactly(const Block& block, const Value& object) {
    if (object.kind() != Value::Kind::Object) return false;
    const ValueMap& entries = object.AsMap();
    if (entries.size() != block.attributes.size()) return false;
    auto entry = entries.begin();
    for (const auto& attr : block.attributes) {
      if (entry->first != attr.name) return false;
      ++entry;
    }
    return true;
  }

  // Whether MarkRecomputed changes a plan that keeps every prior value: only
  // a trigger whose value is not wholly known then counts as changed.
  static bool MarksAnyRecomputed(const Block& block, const Value& prior, const Value& config) {
    for (const auto& attr : block.attributes) {
      if (!attr.decl.computed || attr.decl.recomputedWhenChanged.empty()) continue;
      if (!config.Get(attr.name).IsNull()) continue;
      for (const auto& trigger : attr.decl.recomputedWhenChanged) {
        if (block.Find(trigger) && !prior.Get(trigger).IsWhollyKnown()) return true;
      }
    }
    return false;
  }

  // A computed value kept from the prior state, whose attribute is declared
  // to change with one that the plan changes, is not known until the apply.
  static void MarkRecomputed(const Block& block, const Value& prior, const Value& config, ValueMap& planned) {
    for (const auto& attr : block.attributes) {
      if (!attr.decl.computed || attr.decl.recomputedWhenChanged.empty()) continue;
      if (!config.Get(attr.name).IsNull()) continue;  // configured: the user's value
      for (const auto& trigger : attr.decl.recomputedWhenChanged) {
        const Attribute* cause = block.Find(trigger);
        if (!cause) continue;
        const Value& after = planned.at(trigger);
        // Changed as a handler's HasChange sees it: null and "" are alike.
        if (!after.IsWhollyKnown() || !(ZeroFilled(*cause, after) == ZeroFilled(*cause, prior.Get(trigger)))) {
          planned[attr.name] = Value::Unknown();
          break;
        }
      }
    }
  }

  Value PlanAttribute(const Attribute& attr, const Value& prior, const Value& config, bool fresh) {
    if (attr.nesting == Nesting::List) {
      if (config.IsUnknown()) return config;
      ValueList items;
      const auto& configured = config.AsList();
      const auto& before = prior.AsList();
      for (size_t i = 0; i < configured.size(); ++i) {
        const Value& priorItem = i < before.size() && !fresh ? before[i] : Value::Null();
        items.push_back(PlanObject(*attr.block, priorItem, configured[i]));
      }
      return Value::List(std::move(items));
    }
    if (attr.nesting == Nesting::Single) return PlanObject(*attr.block, fresh ? Value::Null() : prior, config);
    if (!config.IsNull()) return config;

    // A default that is missing or malformed is reported by ValidateConfig.
    auto fallback = DefaultFor(attr, env);
    if (fallback && *fallback) return **fallback;
    if (attr.decl.computed) return fresh ? Value::Unknown() : prior;
    return Value();
  }
};

// Force-new attributes whose planned value differs from the prior one.
void CollectReplacements(const Block& block, const Value& prior, const Value& planned, const Path& path,
                         std::vector<Path>& out) {
  AttributeCursor priorValues(prior), plannedValues(planned);
  for (const auto& attr : block.attributes) {
    const Value& before = priorValues.At(attr.name);
    const Value& after = plannedValues.At(attr.name);
    if (attr.decl.forceNew) {
      if (!(before == after)) out.push_back(Append(path, attr.name));
      continue;
    }
    if (attr.nesting == Nesting::List) {
      const Path here = Append(path, attr.name);
      const auto& b = before.AsList();
      const auto& a = after.AsList();
      for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        CollectReplacements(*attr.block, i < b.size() ? b[i] : Value::Null(), i < a.size() ? a[i] : Value::Null(),
                            Append(here, std::to_string(i)), out);
      }
    }
  }
}

}  // namespace

PlannedChange PlanChange(const Block& block, const Value& prior, const Value& config, const EnvLookup& env) {
  if (config.IsNull()) return PlannedChange{};
  Planner planner{.env = env};
  Value planned = planner.PlanObject(block, prior, config);
  std::vector<Path> replace;
  if (!prior.IsNull()) CollectReplacements(block, prior, planned, {}, replace);
  if (!replace.empty()) {
    // A replacement is a new object: everything the apply decides is unknown.
    Planner again{.env = env, .replacing = true};
    planned = again.PlanObject(block, prior, config);
  }
  return PlannedChange{.planned = std::move(planned), .requiresReplace = std::move(replace)};
}

PlannedChange ApplyDefaults(const Block& block, const Value& config, const EnvLookup& env) {
  Planner planner{.env = env};
  Value planned = planner.PlanObject(block, Value::Null(), config.IsNull() ? Value::Object({}) : config);
  return PlannedChange{.planned = std::move(planned)};
}

}  // namespace tfplugin::internal
