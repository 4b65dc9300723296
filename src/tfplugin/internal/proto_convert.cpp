/*
 * Turns blocks, diagnostics and attribute paths into the host's protocol messages. A schema is
 * walked recursively: what counts as a block becomes a nested block type, anything else an
 * attribute whose type is written as a JSON constraint. That JSON comes from a second recursion,
 * which follows nested objects down to primitive names. The functions work on their arguments
 * alone and add to the messages they are given.
 */
#include "tfplugin/internal/proto_convert.hpp"

#include <charconv>
#include <nlohmann/json.hpp>

namespace tfplugin::internal {

namespace {

using nlohmann::json;

// A type outside the three cases comes out as "dynamic", so a list whose elements are themselves
// lists gives ["list","dynamic"].
json PrimitiveType(Schema::Type type) {
  switch (type) {
    case Schema::Type::String: return "string";
    case Schema::Type::Int: return "number";
    case Schema::Type::Bool: return "bool";
    default: return "dynamic";
  }
}

// Declared ahead because AttributeType and ObjectType call each other.
json ObjectType(const Block& block);

json AttributeType(const Attribute& attr) {
  if (attr.nesting == Nesting::Single) return ObjectType(*attr.block);
  // Single nesting was taken above, so other nested objects are wrapped in a list: one string
  // attribute "a" gives ["list",["object",{"a":"string"}]].
  if (attr.HoldsObjects()) return json::array({"list", ObjectType(*attr.block)});
  switch (attr.decl.type) {
    case Schema::Type::List: return json::array({"list", PrimitiveType(attr.decl.elemType)});
    case Schema::Type::Map: return json::array({"map", PrimitiveType(attr.decl.elemType)});
    default: return PrimitiveType(attr.decl.type);
  }
}

json ObjectType(const Block& block) {
  json attrs = json::object();
  for (const auto& attr : block.attributes) attrs[attr.name] = AttributeType(attr);
  return json::array({"object", attrs});
}

void BlockToProto(const Block& block, const std::string& description, tfplugin5::Schema::Block* out) {
  out->set_description(description);
  out->set_description_kind(tfplugin5::PLAIN);
  for (const auto& attr : block.attributes) {
    if (attr.IsBlock()) {
      auto* nested = out->add_block_types();
      nested->set_type_name(attr.name);
      nested->set_nesting(attr.nesting == Nesting::List ? tfplugin5::Schema::NestedBlock::LIST
                                                        : tfplugin5::Schema::NestedBlock::SINGLE);
      // A nested block has no required flag, so a required list is expressed as at least one item.
      if (attr.nesting == Nesting::List && attr.decl.required) nested->set_min_items(1);
      BlockToProto(*attr.block, attr.decl.description, nested->mutable_block());
      continue;
    }
    auto* a = out->add_attributes();
    a->set_name(attr.name);
    a->set_type(TypeConstraintJson(attr));
    a->set_description(attr.decl.description);
    a->set_description_kind(tfplugin5::PLAIN);
    a->set_required(attr.required);
    a->set_optional(attr.optional);
    a->set_computed(attr.computed);
    a->set_sensitive(attr.decl.sensitive);
  }
}

// The empty check is needed: find_first_not_of also returns npos for an empty string, which would
// then pass for an index.
bool IsIndex(const std::string& step) {
  return !step.empty() && step.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

std::string TypeConstraintJson(const Attribute& attr) { return AttributeType(attr).dump(); }

tfplugin5::Schema SchemaToProto(const Block& block, const std::string& description) {
  tfplugin5::Schema schema;
  schema.set_version(0);
  BlockToProto(block, description, schema.mutable_block());
  return schema;
}

// The path "rule", "0", "port" becomes a name step, an index step of 0 and another name step.
void PathToProto(const Path& path, tfplugin5::AttributePath* out) {
  for (const auto& step : path) {
    auto* s = out->add_steps();
    // Attribute names never start with a digit, so all digits is an index.
    if (IsIndex(step)) {
      int64_t index = 0;
      std::from_chars(step.data(), step.data() + step.size(), index);
      s->set_element_key_int(index);
    } else {
      s->set_attribute_name(step);
    }
  }
}

void DiagnosticsToProto(const Diagnostics& diags, google::protobuf::RepeatedPtrField<tfplugin5::Diagnostic>* out) {
  for (const auto& d : diags) {
    auto* p = out->Add();
    p->set_severity(d.severity == Diagnostic::Severity::Error ? tfplugin5::Diagnostic::ERROR
                                                              : tfplugin5::Diagnostic::WARNING);
    p->set_summary(d.summary);
    p->set_detail(d.detail);
    // An empty path leaves the attribute field unset, which ties the diagnostic to no single
    // attribute.
    if (!d.attributePath.empty()) PathToProto(d.attributePath, p->mutable_attribute());
  }
}

}  // namespace tfplugin::internal
