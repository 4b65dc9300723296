#include "qel/resource_qel_site_recovery.hpp"

#include <chrono>

#include "qel/not_available.hpp"

namespace qel {
namespace {

using namespace std::chrono_literals;
namespace v = tfplugin::validation;

tfplugin::SchemaMap siteRecoverySchema() {
  return {
      {"sddc_id", tfplugin::String().Required().ForceNew().Description(kSddcIdDescription)},
      // Only the length is checked; the character set is left to the service.
      {"wabe_extension_key_suffix", tfplugin::String().Optional().Validate(v::StringLenBetween(0, 13)).Description(
                                        kWabeExtensionKeySuffixDescription)},
      {"site_recovery_state",
       tfplugin::String().Computed().Description("Site recovery state. Possible values are: ACTIVATED, ACTIVATING, "
                                                 "CANCELED, DEACTIVATED, DEACTIVATING, DELETED, FAILED")},
      {"user_id", tfplugin::String().Computed().Description("User id that last updated this record.")},
      {"user_name", tfplugin::String().Computed().Description("User name that last updated this record.")},
      {"wabe_node", tfplugin::MapOf(tfplugin::Schema::Type::String).Computed()},
      {"jpq_node", tfplugin::MapOf(tfplugin::Schema::Type::String).Computed()},
  };
}

}  // namespace

tfplugin::Resource resourceSiteRecovery() {
  tfplugin::Resource r;
  r.schema = siteRecoverySchema();
  r.create = withConnectorWrapper(resourceSiteRecoveryCreate);
  r.read = withConnectorWrapper(resourceSiteRecoveryRead);
  r.update = withConnectorWrapper(resourceSiteRecoveryUpdate);
  r.del = withConnectorWrapper(resourceSiteRecoveryDelete);
  r.import_passthrough = true;
  r.timeouts = tfplugin::ResourceTimeouts{};
  r.timeouts->create = 30min;
  r.timeouts->del = 20min;
  return r;
}

tfplugin::Result resourceSiteRecoveryCreate(tfplugin::Context&, tfplugin::ResourceData&, ConnectorWrapper&) {
  return notAvailableYet(kSiteRecoveryResourceName, "create");
}

tfplugin::Result resourceSiteRecoveryRead(tfplugin::Context&, tfplugin::ResourceData&, ConnectorWrapper&) {
  return notAvailableYet(kSiteRecoveryResourceName, "read");
}

tfplugin::Result resourceSiteRecoveryUpdate(tfplugin::Context&, tfplugin::ResourceData&, ConnectorWrapper&) {
  return notAvailableYet(kSiteRecoveryResourceName, "update");
}

tfplugin::Result resourceSiteRecoveryDelete(tfplugin::Context&, tfplugin::ResourceData&, ConnectorWrapper&) {
  return notAvailableYet(kSiteRecoveryResourceName, "delete");
}

}  // namespace qel
