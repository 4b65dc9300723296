// Consistency of the registry as a host would check it. The attributes
// themselves (one mode each, defaults, nested blocks) are the SDK's check,
// which the plugin also runs before it serves; the rest is this provider's
// own promise: every resource can be created and deleted and imported, an
// update exists exactly when some configurable attribute can change in
// place, and data sources are read-only.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "qel/provider.hpp"
#include "tfplugin/schema_validation.hpp"

namespace qel {
namespace {

using tfplugin::SchemaMap;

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
}

TEST(ProviderDefinitionTest, ResourcesHaveTheHandlersTheirSchemaNeeds) {
  for (const auto& [name, r] : Provider().resources) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(r.create && r.del);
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
    EXPECT_FALSE(d.create || d.update || d.del || d.customizeDiff);
    EXPECT_FALSE(d.timeouts.has_value());
    EXPECT_FALSE(d.importPassthrough);
    for (const auto& [attr, s] : d.schema) EXPECT_FALSE(s.forceNew) << attr;
  }
}

}  // namespace
}  // namespace qel
