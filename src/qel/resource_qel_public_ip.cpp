#include "qel/resource_qel_public_ip.hpp"

#include "qel/not_available.hpp"

namespace qel {

tfplugin::Status resourcePublicIpCreate(tfplugin::Context&, tfplugin::ResourceData&, const std::any&) {
  return notAvailableYet(kPublicIpResourceName, "create");
}

tfplugin::Status resourcePublicIpRead(tfplugin::Context&, tfplugin::ResourceData&, const std::any&) {
  return notAvailableYet(kPublicIpResourceName, "read");
}

tfplugin::Status resourcePublicIpUpdate(tfplugin::Context&, tfplugin::ResourceData&, const std::any&) {
  return notAvailableYet(kPublicIpResourceName, "update");
}

tfplugin::Status resourcePublicIpDelete(tfplugin::Context&, tfplugin::ResourceData&, const std::any&) {
  return notAvailableYet(kPublicIpResourceName, "delete");
}

}  // namespace qel
