#include "qel/data_source_qel_org.hpp"

#include "qel/not_available.hpp"

namespace qel {

tfplugin::Resource dataSourceQelOrg() {
  tfplugin::Resource r;
  r.schema = {
      {"id", tfplugin::String().Computed().Description("Organization identifier.")},
      {"display_name", tfplugin::String().Computed().Description("The display name of this resource")},
      {"name", tfplugin::String().Computed().Description("The Name of this resource")},
  };
  r.read = dataSourceQelOrgRead;
  return r;
}

tfplugin::Status dataSourceQelOrgRead(tfplugin::Context&, tfplugin::ResourceData&, const std::any&) {
  return notAvailableYet(kOrgDataSourceName, "read");
}

}  // namespace qel
