/*
 * Checks the schema message SchemaToProto builds from a block and the path message PathToProto
 * builds from a list of names. The same declaration can come out differently by role: a default
 * makes a resource's attribute computed to the host but leaves a provider's only optional. Two
 * lookup helpers find entries by name, so most checks do not depend on the order in the message.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tfplugin/internal/proto_convert.hpp"
#include "tfplugin/unit/fixtures.hpp"

namespace tfplugin::internal {
namespace {

// The pointer goes into the message, so the schema must outlive it. A missing name gives null,
// which the tests use both as a guard before reading and as the expected result.
const tfplugin5::Schema::Attribute* FindAttribute(const tfplugin5::Schema::Block& block, const std::string& name) {
  for (const auto& a : block.attributes()) {
    if (a.name() == name) return &a;
  }
  return nullptr;
}

// Nested blocks are kept apart from attributes in the message and are named by type_name, hence a
// second lookup.
const tfplugin5::Schema::NestedBlock* FindBlock(const tfplugin5::Schema::Block& block, const std::string& name) {
  for (const auto& b : block.block_types()) {
    if (b.type_name() == name) return &b;
  }
  return nullptr;
}

// What the host is told: the modes differ from the declaration wherever
// the SDK supplies a value itself.
TEST(ProtoSchema, TellsTheHostTheModesItMustCheck) {
  auto schema = SchemaToProto(*fixtures::ThingBlock(), "A thing");
  const auto& block = schema.block();
  EXPECT_EQ(block.description(), "A thing");
  // The types are JSON text compared character by character, so the quotes belong to them and no
  // spaces may appear. An attribute with a default is optional and computed: the plan may then
  // hold a value where the configuration has null, which the host refuses for an attribute that is
  // not computed.
  struct Case {
    const char* name;
    const char* type;
    bool required, optional, computed, sensitive;
  } cases[] = {
      {"name", "\"string\"", true, false, false, false},
      {"size", "\"number\"", false, true, true, false},     // a fixed default: computed to the host
      {"token", "\"string\"", false, true, true, true},     // required, default from the environment
      {"zone", "\"string\"", false, true, true, false},
      {"note", "\"string\"", false, true, false, false},
      {"enabled", "\"bool\"", false, true, false, false},
      {"tags", "[\"list\",\"string\"]", false, true, false, false},
      {"labels", "[\"map\",\"string\"]", false, true, false, false},
      {"serial", "\"string\"", false, false, true, false},
      {"id", "\"string\"", false, false, true, false},
      {"endpoints", "[\"list\",[\"object\",{\"url\":\"string\"}]]", false, false, true, false},
  };
  for (const auto& c : cases) {
    const auto* a = FindAttribute(block, c.name);
    ASSERT_NE(a, nullptr) << c.name;
    EXPECT_EQ(a->type(), c.type) << c.name;
    EXPECT_EQ(a->required(), c.required) << c.name;
    EXPECT_EQ(a->optional(), c.optional) << c.name;
    EXPECT_EQ(a->computed(), c.computed) << c.name;
    EXPECT_EQ(a->sensitive(), c.sensitive) << c.name;
  }
  // Rule must show up only as a nested block. Endpoints, also a list of objects but computed, is
  // an attribute in the table above.
  EXPECT_EQ(FindAttribute(block, "rule"), nullptr);

  const auto* rule = FindBlock(block, "rule");
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(rule->nesting(), tfplugin5::Schema::NestedBlock::LIST);
  ASSERT_NE(FindAttribute(rule->block(), "proto"), nullptr);
  // Modes are adjusted inside nested blocks as well: proto has a default, so it is computed to the
  // host.
  EXPECT_TRUE(FindAttribute(rule->block(), "proto")->computed());

  const auto* timeouts = FindBlock(block, "timeouts");
  ASSERT_NE(timeouts, nullptr);
  // Timeouts is a single object, not a list, so its attributes have no index before them.
  EXPECT_EQ(timeouts->nesting(), tfplugin5::Schema::NestedBlock::SINGLE);
  ASSERT_EQ(timeouts->block().attributes_size(), 2);  // only the declared ones
  EXPECT_EQ(timeouts->block().attributes(0).name(), "create");
  EXPECT_EQ(timeouts->block().attributes(1).name(), "delete");
  EXPECT_TRUE(timeouts->block().attributes(0).optional());
}

TEST(ProtoSchema, ProviderDefaultsStayOptionalNotComputed) {
  // The token has the kind of declaration ThingBlock's token has, required with a default from the
  // environment. Only the role differs, and with it the computed flag.
  auto block =
      BuildBlock({{"refresh_token", String().Required().DefaultFromEnv("API_TOKEN")}, {"qel_url", String().Optional()}},
                 BlockRole::Provider);
  auto schema = SchemaToProto(*block, "");
  const auto* token = FindAttribute(schema.block(), "refresh_token");
  ASSERT_NE(token, nullptr);
  EXPECT_FALSE(token->required());
  EXPECT_TRUE(token->optional());
  EXPECT_FALSE(token->computed());
  EXPECT_EQ(FindAttribute(schema.block(), "id"), nullptr);  // providers have no id
}

TEST(ProtoPath, ListIndexesBecomeIntegerSteps) {
  tfplugin5::AttributePath path;
  // A step made of digits becomes an integer key and the others attribute names. These are paths
  // of the form the planner reports for a replacement, with the list index as text.
  PathToProto({"rule", "12", "port"}, &path);
  ASSERT_EQ(path.steps_size(), 3);
  EXPECT_EQ(path.steps(0).attribute_name(), "rule");
  EXPECT_EQ(path.steps(1).element_key_int(), 12);
  EXPECT_EQ(path.steps(2).attribute_name(), "port");
}

}  // namespace
}  // namespace tfplugin::internal
