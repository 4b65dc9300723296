// Consistency of the registry as a host would check it: every attribute has
// one mode, every resource can be created, read and deleted, an update
// exists exactly when some configurable attribute can change in place, and
// data sources are read-only.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "qel/provider.hpp"
#include "tfplugin/schema_validation.hpp"

namespace qel {
namespace {

using tfplugin::Schema;
using tfplugin::SchemaMap;

void expectConsistentAttributes(const std::string& where, const SchemaMap& schema) {
  for (const auto& [name, s] : schema) {
    SCOPED_TRACE(where + "." + name);
    EXPECT_TRUE(s.required || s.optional || s.computed) << "no mode";
    EXPECT_FALSE(s.required && (s.optional || s.computed)) << "required excludes the other modes";
    if (s.computed && !s.optional) {
      EXPECT_FALSE(s.defaultValue.has_value()) << "a computed-only attribute cannot have a default";
      EXPECT_FALSE(static_cast<bool>(s.validate)) << "a computed-only attribute is never configured";
      EXPECT_FALSE(s.forceNew);
    }
    if (s.defaultValue && s.required) ADD_FAILURE() << "a required attribute cannot have a fixed default";
    if (s.elemBlock) expectConsistentAttributes(where + "." + name, *s.elemBlock);
  }
}

bool changesInPlace(const SchemaMap& schema) {
  for (const auto& [name, s] : schema) {
    if ((s.required || s.optional) && !s.forceNew) return true;
  }
  return false;
}

TEST(ProviderDefinitionTest, SchemasPassTheSdksOwnChecks) {
  const auto checked = tfplugin::ValidateProvider(Provider());
  EXPECT_TRUE(checked) << checked.Message();
}

TEST(ProviderDefinitionTest, RegistersTheResourcesAndDataSources) {
  const tfplugin::Provider p = Provider();
  std::set<std::string> resources, dataSources;
  for (const auto& [name, r] : p.resources) resources.insert(name);
  for (const auto& [name, r] : p.dataSources) dataSources.insert(name);

  EXPECT_EQ(resources, (std::set<std::string>{"qel_sddc", "qel_public_ip", "qel_site_recovery", "qel_wabe_node"}));
  EXPECT_EQ(dataSources,
            (std::set<std::string>{"qel_org", "qel_connected_accounts", "qel_customer_subnets", "qel_sddc"}));
  EXPECT_TRUE(static_cast<bool>(p.configure));
  expectConsistentAttributes("provider", p.schema);
}

TEST(ProviderDefinitionTest, ResourcesHaveTheHandlersTheirSchemaNeeds) {
  for (const auto& [name, r] : Provider().resources) {
    SCOPED_TRACE(name);
    expectConsistentAttributes(name, r.schema);
    EXPECT_TRUE(r.create && r.read && r.del);
    EXPECT_EQ(static_cast<bool>(r.update), changesInPlace(r.schema))
        << "an update handler belongs to exactly the resources with in-place changes";
    EXPECT_TRUE(r.importPassthrough);
    if (r.timeouts && !r.update) {
      EXPECT_FALSE(r.timeouts->update.has_value()) << "update timeout without update";
    }
  }
}

TEST(ProviderDefinitionTest, DataSourcesOnlyRead) {
  for (const auto& [name, d] : Provider().dataSources) {
    SCOPED_TRACE(name);
    expectConsistentAttributes(name, d.schema);
    EXPECT_TRUE(static_cast<bool>(d.read));
    EXPECT_FALSE(d.create || d.update || d.del || d.customizeDiff);
    EXPECT_FALSE(d.timeouts.has_value());
    EXPECT_FALSE(d.importPassthrough);
    for (const auto& [attr, s] : d.schema) EXPECT_FALSE(s.forceNew) << attr;
  }
}

}  // namespace
}  // namespace qel
