/*
 * Reads one existing SDDC by id and copies its record into computed attributes. The look-up goes
 * through getSDDC, and the answer has to pass three checks before anything is stored: the call
 * succeeded, the record is the one asked for, and the SDDC is not deleted. Name, region and host
 * count are set here, while the rest of the record is left to writeSddcRecord.
 */
#include "qel/data_source_qel_sddc.hpp"

#include <string>

#include "qel/quote.hpp"
#include "qel/sddc_find.hpp"
#include "qel/sddc_keys.hpp"
#include "qel/sddc_state.hpp"
#include "qel/service_error_text.hpp"

namespace qel {

namespace {

namespace v = tfplugin::validation;

// The argument: which SDDC. The other keys are the resource's.
constexpr const char* kSddcIdKey = "sddc_id";

}  // namespace

// Apart from sddc_id, the attribute names come from sddc_keys, the keys the resource uses as well,
// so a change to one of those constants reaches both schemas.
tfplugin::Resource dataSourceQelSddc() {
  tfplugin::Resource r;
  r.schema = {
      {kSddcIdKey, tfplugin::String().Required().Validate(v::StringIsNotEmpty()).Description("SDDC identifier")},
      {"id", tfplugin::String().Computed().Description("The SDDC's id, the same as sddc_id.")},
      {sddc_keys::kSddcName, tfplugin::String().Computed().Description("The SDDC's name.")},
      {sddc_keys::kSddcState,
       tfplugin::String().Computed().Description("The SDDC's state, as the service reports it.")},
      {sddc_keys::kSddcType, tfplugin::String().Computed().Description("The SDDC's type, as the service reports it.")},
      {sddc_keys::kNumHost,
       tfplugin::Int().Computed().Description("The hosts the SDDC has (0 while it is being created).")},
      {sddc_keys::kRegion, tfplugin::String().Computed().Description("The region the SDDC is in.")},
      {sddc_keys::kHqzUrl, tfplugin::String().Computed().Description("URL of the SDDC's management appliance.")},
      {sddc_keys::kCloudUsername, tfplugin::String().Computed().Description("The cloud administrator's user name.")},
      {sddc_keys::kCloudPassword,
       tfplugin::String().Computed().Sensitive().Description("The cloud administrator's password.")},
      {sddc_keys::kGrixtReverseProxyUrl,
       tfplugin::String().Computed().Description("The network manager's reverse-proxy URL (for qel_public_ip).")},
  };
  r.read = withConnectorWrapper(dataSourceQelSddcRead);
  return r;
}

tfplugin::Result dataSourceQelSddcRead(tfplugin::Context&, tfplugin::ResourceData& d, ConnectorWrapper& wrapper) {
  const std::string id = d.GetString(kSddcIdKey);
  // Not found fails too: a data source that found nothing has no object
  // to hand the host.
  auto sddc = getSDDC(wrapper.Connector(), wrapper.OrgID(), id);
  // Must come first, as the two checks below read fields of the record.
  if (!sddc)
    return tfplugin::Fail("Error while getting the SDDC with ID " + id + ": " + serviceErrorText(sddc.error()));
  // Without this comparison, a record of another SDDC would be stored under the requested id, with
  // that other SDDC's addresses and credentials.
  if (sddc->Id != id) {
    return tfplugin::Fail("Error while getting the SDDC with ID " + id + ": the service answered with the record of " +
                          "SDDC " + quoteValue(sddc->Id));
  }
  // The service can still answer with a record after deletion, so a successful look-up is not
  // enough. A record without a state passes, since the missing value is compared as an empty
  // string.
  if (sddc->SddcState.value_or("") == "DELETED") {
    return tfplugin::Fail("Error while getting the SDDC with ID " + id + ": it is deleted");
  }
  d.SetId(id);
  if (auto r = d.Set(sddc_keys::kSddcName, sddc->Name.value_or("")); !r) return r;
  // Two levels may be absent: the resource configuration itself, or the region inside it. Either
  // way the region is stored as an empty string.
  const std::string region = sddc->ResourceConfig ? sddc->ResourceConfig->Region.value_or("") : "";
  if (auto r = d.Set(sddc_keys::kRegion, region); !r) return r;
  if (auto r = writeSddcRecord(d, *sddc); !r) return r;
  // An unknown host count is stored as 0. The result of this last store is the result of the whole
  // read.
  return d.Set(sddc_keys::kNumHost, sddcHostCount(*sddc).value_or(0));
}

}  // namespace qel
