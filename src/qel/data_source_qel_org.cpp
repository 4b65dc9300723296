/*
 * Reads the record of the organisation named in the provider configuration and exposes its two
 * names. There is no argument to choose another organisation: the id comes from the wrapper, and
 * it both selects the record and becomes the data source's id.
 */
#include "qel/data_source_qel_org.hpp"

#include <string>

#include "qel/handler.hpp"
#include "qel/service_error_text.hpp"
#include "services/qel/orgs_client.hpp"

namespace qel {

namespace {

constexpr const char* kDisplayNameKey = "display_name";
constexpr const char* kNameKey = "name";

}  // namespace

// Every attribute is computed, so a configuration can only read from this data source.
tfplugin::Resource dataSourceQelOrg() {
  tfplugin::Resource r;
  r.schema = {
      {"id", tfplugin::String().Computed().Description("Organization identifier.")},
      {kDisplayNameKey, tfplugin::String().Computed().Description("The organisation's display name.")},
      {kNameKey, tfplugin::String().Computed().Description(
                     "The organisation's unique name (its short name; display_name is the one people read).")},
  };
  r.read = withConnectorWrapper(dataSourceQelOrgRead);
  return r;
}

tfplugin::Result dataSourceQelOrgRead(tfplugin::Context&, tfplugin::ResourceData& d, ConnectorWrapper& wrapper) {
  const std::string& orgId = wrapper.OrgID();

  auto client = services::NewDefaultOrgsClient(wrapper.Connector());
  auto org = client.Get(orgId);
  // Returns before anything is stored, so a failed look-up leaves the resource data as it was.
  if (!org) {
    return tfplugin::Fail("Error while reading org information for " + orgId + ": " + serviceErrorText(org.error()));
  }

  // The id is the configured organisation id, whatever the record says.
  d.SetId(orgId);
  // A name the service leaves out is stored as an empty string rather than failing the read. The
  // id is already set at this point, so a failing store returns its error with the id in place.
  if (auto r = d.Set(kDisplayNameKey, org->DisplayName.value_or("")); !r) return r;
  if (auto r = d.Set(kNameKey, org->Name.value_or("")); !r) return r;
  return tfplugin::Ok();
}

}  // namespace qel
