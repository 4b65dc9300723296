#include "qel/resource_qel_wabe_node.hpp"

#include <chrono>

#include "qel/not_available.hpp"
#include "qel/resource_qel_site_recovery.hpp"

namespace qel {
namespace {

using namespace std::chrono_literals;
namespace v = tfplugin::validation;

tfplugin::SchemaMap wabeNodeSchema() {
  return {
      {"sddc_id", tfplugin::String().Required().ForceNew().Description(kSddcIdDescription)},
      // Unlike the site-recovery suffix this one cannot be empty: the read
      // finds the node by it.
      {"wabe_node_extension_key_suffix", tfplugin::String().Required().ForceNew().Validate(
                                             v::StringLenBetween(1, 13)).Description(kWabeExtensionKeySuffixDescription)},
      {"wabe_instance", tfplugin::MapOf(tfplugin::Schema::Type::String).Computed()},
  };
}

}  // namespace

tfplugin::Resource resourceWABENode() {
  tfplugin::Resource r;
  r.schema = wabeNodeSchema();
  r.create = withConnectorWrapper(resourceWABENodeCreate);
  r.read = withConnectorWrapper(resourceWABENodeRead);
  r.del = withConnectorWrapper(resourceWABENodeDelete);
  r.import_passthrough = true;
  r.timeouts = tfplugin::ResourceTimeouts{};
  r.timeouts->create = 30min;
  r.timeouts->del = 20min;
  return r;
}

tfplugin::Result resourceWABENodeCreate(tfplugin::Context&, tfplugin::ResourceData&, ConnectorWrapper&) {
  return notAvailableYet(kWabeNodeResourceName, "create");
}

tfplugin::Result resourceWABENodeRead(tfplugin::Context&, tfplugin::ResourceData&, ConnectorWrapper&) {
  return notAvailableYet(kWabeNodeResourceName, "read");
}

tfplugin::Result resourceWABENodeDelete(tfplugin::Context&, tfplugin::ResourceData&, ConnectorWrapper&) {
  return notAvailableYet(kWabeNodeResourceName, "delete");
}

}  // namespace qel
