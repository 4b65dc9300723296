/*
 * Checks the declarations of a provider, not the values users configure. ValidateProvider runs the
 * schema walk over the provider's own schema and then over each resource and data source, adding
 * checks on handlers and on a reserved name. The walk descends into nested blocks and collects
 * faults into one Result instead of stopping at the first, so a single run reports them together.
 */
#include "tfplugin/schema_validation.hpp"

#include <vector>

namespace tfplugin {

namespace {

bool IsAttributeName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  // The first character may be a letter or an underscore but no digit: "_id" passes, "2nd" does
  // not. The empty name has already been refused, so front() has a character to read.
  return !(name.front() >= '0' && name.front() <= '9');
}

// The rules are tested independently, so one attribute can yield several messages: a required list
// with a default value breaks two of them.
std::vector<std::string> FaultsOf(const Schema& s) {
  std::vector<std::string> faults;
  if (s.required && s.optional) faults.push_back("cannot be both required and optional");
  if (s.required && s.computed) faults.push_back("cannot be both required and computed");
  if (!s.required && !s.optional && !s.computed) faults.push_back("must be required, optional or computed");
  if (s.defaultValue && s.required) faults.push_back("a required attribute cannot have a default");
  if ((s.defaultValue || !s.defaultEnv.empty()) && s.computed) {
    faults.push_back("a computed attribute cannot have a default");
  }
  if (s.defaultValue && !s.defaultEnv.empty())
    faults.push_back("cannot default both to a value and to an environment variable");
  // An attribute that is optional as well as computed can be set by the user, so it may force
  // replacement and have a validator.
  const bool computedOnly = s.computed && !s.optional;
  if (computedOnly && s.forceNew) faults.push_back("a computed-only attribute cannot force replacement");
  if (computedOnly && s.validate) faults.push_back("a computed-only attribute has nothing to validate");
  if (s.elemBlock && s.type != Schema::Type::List) faults.push_back("only a list can hold blocks");
  if (s.defaultValue && s.type == Schema::Type::List) faults.push_back("a list cannot have a default");
  if (s.defaultValue && s.type == Schema::Type::Map) faults.push_back("a map cannot have a default");
  if (s.defaultValue) {
    const Value::Kind want = s.type == Schema::Type::String ? Value::Kind::String
                             : s.type == Schema::Type::Int  ? Value::Kind::Number
                                                            : Value::Kind::Bool;
    // Lists and maps are left out because their defaults were refused above, and `want` would
    // wrongly ask for a boolean. No conversion is tried: the text "5" is no default for an
    // integer.
    if (s.type != Schema::Type::List && s.type != Schema::Type::Map && s.defaultValue->kind() != want) {
      faults.push_back("the default does not have the attribute's type");
    }
  }
  return faults;
}

void Check(const SchemaMap& schema, const std::string& where, Result& out) {
  for (const auto& [name, s] : schema) {
    const std::string at = where + ": attribute " + (name.empty() ? "\"\"" : name);
    if (!IsAttributeName(name)) out.Append(Fail(at + ": names are lower-case letters, digits and underscores"));
    for (const auto& fault : FaultsOf(s)) out.Append(Fail(at + ": " + fault));
    // A name that is no sibling would never make the value unknown.
    if (!s.recomputedWhenChanged.empty() && !s.computed) {
      out.Append(Fail(at + ": only a computed attribute can be recomputed when another changes"));
    }
    for (const auto& cause : s.recomputedWhenChanged) {
      // Names are looked up in the same map only, so an attribute inside a nested block cannot
      // refer to one outside it, nor to itself.
      if (cause == name || !schema.contains(cause)) {
        out.Append(Fail(at + ": recomputed when \"" + cause + "\" changes, which is no other attribute here"));
      }
    }
    // Passing `at` as the new place makes messages show the full path, as in "resource vm:
    // attribute disk: attribute size: ...".
    if (s.elemBlock) Check(*s.elemBlock, at, out);
  }
}

}  // namespace

Result ValidateSchemaMap(const SchemaMap& schema, const std::string& where) {
  Result out;
  Check(schema, where, out);
  return out;
}

Result ValidateProvider(const Provider& provider) {
  Result out = ValidateSchemaMap(provider.schema, "provider");
  for (const auto& [name, r] : provider.resources) {
    out.Append(ValidateSchemaMap(r.schema, "resource " + name));
    // The name is reserved only when the resource declares timeouts; without them, an attribute
    // may use it.
    if (r.timeouts && r.schema.contains("timeouts")) {
      out.Append(Fail("resource " + name + ": attribute timeouts: the name is taken by the timeouts block"));
    }
    // Read is the one handler demanded here; a missing create, update or delete is not reported.
    if (!r.read) out.Append(Fail("resource " + name + ": has no read handler"));
  }
  for (const auto& [name, r] : provider.dataSources) {
    out.Append(ValidateSchemaMap(r.schema, "data source " + name));
    if (!r.read) out.Append(Fail("data source " + name + ": has no read handler"));
  }
  return out;
}

}  // namespace tfplugin
