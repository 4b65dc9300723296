#include "qel/resource_qel_public_ip.hpp"

#include "qel/not_available.hpp"

namespace qel {

tfplugin::Result resourcePublicIpCreate(tfplugin::Context&, tfplugin::ResourceData&, ConnectorWrapper&) {
  return notAvailableYet(kPublicIpResourceName, "create");
}

tfplugin::Result resourcePublicIpRead(tfplugin::Context&, tfplugin::ResourceData&, ConnectorWrapper&) {
  return notAvailableYet(kPublicIpResourceName, "read");
}

tfplugin::Result resourcePublicIpUpdate(tfplugin::Context&, tfplugin::ResourceData&, ConnectorWrapper&) {
  return notAvailableYet(kPublicIpResourceName, "update");
}

tfplugin::Result resourcePublicIpDelete(tfplugin::Context&, tfplugin::ResourceData&, ConnectorWrapper&) {
  return notAvailableYet(kPublicIpResourceName, "delete");
}

}  // namespace qel
