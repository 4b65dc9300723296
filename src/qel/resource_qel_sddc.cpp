#include "qel/unanswered_call.hpp"
#include "qel/resource_qel_sddc.hpp"

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "qel/provider_log.hpp"
#include "qel/quote.hpp"
#include "qel/sddc_find.hpp"
#include "qel/sddc_host_change.hpp"
#include "qel/sddc_keys.hpp"
#include "qel/sddc_request.hpp"
#include "qel/sddc_state.hpp"
#include "qel/sddc_task_waits.hpp"
#include "qel/service_error_text.hpp"
#include "qel/service_errors.hpp"
#include "services/qel/orgs/sddcs/hyxs_client.hpp"
#include "services/qel/orgs/sddcs_client.hpp"

namespace qel {
namespace {

using namespace std::chrono_literals;
namespace v = tfplugin::validation;

constexpr const char* kI3Metal = "I3_METAL";
constexpr const char* kR5Metal = "R5_METAL";

tfplugin::SchemaMap accountLinkSddcConfigSchema() {
  return {
      {sddc_keys::kCustomerSubnetIds,
       tfplugin::ListOf(tfplugin::Schema::Type::String)
           .Optional()
           .Description("Ids of the customer's subnets to link the SDDC to (from qel_customer_subnets).")},
      {sddc_keys::kConnectedAccountId,
       tfplugin::String().Optional().Description("Id of the connected AWS account (from qel_connected_accounts).")},
  };
}

// The descriptions are what the generated documentation lists.
tfplugin::SchemaMap sddcSchema() {
  return {
      {sddc_keys::kSddcName, tfplugin::String()
                                 .Required()
                                 .Validate(v::StringIsNotEmpty())
                                 .Description("Name of the SDDC, not empty. Changing it renames the SDDC in place.")},
      {sddc_keys::kNumHost,
       tfplugin::Int()
           .Required()
           .Validate(v::IntAtLeast(1))
           .Description("Number of hosts, at least 1. Changing it adds or removes hosts in place.")},
      {sddc_keys::kRegion,
       tfplugin::String()
           .Required()
           .ForceNew()
           .Validate(v::StringIsNotEmpty())
           .Description("Region to deploy the SDDC in, in the service's form (for example US_WEST_2). Changing it "
                        "replaces the SDDC.")},
      {sddc_keys::kStorageCapacity,
       tfplugin::String()
           .Optional()
           .ForceNew()
           .Validate(v::StringInSlice({"15TB", "20TB", "25TB", "30TB", "35TB"}, false))
           .Description("Storage capacity: 15TB, 20TB, 25TB, 30TB or 35TB; required with R5_METAL hosts, not "
                        "allowed with I3_METAL. Changing it replaces the SDDC.")},
      // The service chooses what these three are when the configuration
      // leaves them out: then they keep what the state holds (an import, or
      // a type the service reports) instead of planning a replacement.
      {sddc_keys::kHostInstanceType,
       tfplugin::String()
           .Optional()
           .Computed()
           .ForceNew()
           .Validate(v::StringInSlice({kI3Metal, kR5Metal}, false))
           .Description("Host instance type, I3_METAL or R5_METAL; the service chooses when unset, and an unset "
                        "one keeps the type the state holds. Changing a configured one replaces the SDDC.")},
      {sddc_keys::kProviderType,
       tfplugin::String()
           .Optional()
           .ForceNew()
           .Default("AWS")
           .Validate(v::StringInSlice({"AWS", "NULLSKY"}, false))
           .Description("Cloud provider, AWS (the default) or NULLSKY. Changing it replaces the SDDC.")},
      {sddc_keys::kDeploymentType,
       tfplugin::String()
           .Optional()
           .ForceNew()
           .Default("SingleAZ")
           .Validate(v::StringInSlice({"SingleAZ", "MultiAZ"}, false))
           .Description("SingleAZ (the default) or MultiAZ. Changing it replaces the SDDC.")},
      {sddc_keys::kSsoDomain,
       tfplugin::String()
           .Optional()
           .ForceNew()
           .Default("qel.local")
           .Description("Single sign-on domain of the SDDC, qel.local unless set. Changing it replaces the SDDC.")},
      {sddc_keys::kVpcCidr,
       tfplugin::String().Optional().Computed().ForceNew().Description(
           "Address range (CIDR) of the SDDC's VPC; the service chooses when unset, and an unset one "
           "keeps the range the state holds. Changing a configured one replaces the SDDC.")},
      {sddc_keys::kVxlanSubnet, tfplugin::String().Optional().ForceNew().Description(
                                    "VXLAN subnet of the creation request. Changing it replaces the SDDC.")},
      {sddc_keys::kSddcType,
       tfplugin::String().Optional().Computed().ForceNew().Description(
           "SDDC type of the creation request; a refresh reads back the type the service reports, "
           "and an unset one keeps it. Changing a configured one replaces the SDDC.")},
      {sddc_keys::kSddcTemplateId, tfplugin::String().Optional().ForceNew().Description(
                                       "Id of the template the SDDC is created from. Changing it replaces the SDDC.")},
      {sddc_keys::kDelayAccountLink,
       tfplugin::Bool().Optional().ForceNew().Default(false).Description(
           "Whether linking the AWS account may wait until after creation (default false). "
           "Changing it replaces the SDDC.")},
      {sddc_keys::kSkipCreatingVxlan,
       tfplugin::Bool().Optional().ForceNew().Default(true).Description(
           "Whether creation skips making the VXLAN (default true). Changing it replaces the "
           "SDDC.")},
      {sddc_keys::kAccountLinkSddcConfig, tfplugin::ListOfBlocks(accountLinkSddcConfigSchema()).Optional().ForceNew()},
      {sddc_keys::kClusterId,
       tfplugin::String().Computed().Description("Reserved: never set by this provider (always the empty string).")},
      {sddc_keys::kSddcState,
       tfplugin::String().Computed().Description(
           "The service's state of the SDDC (READY, ...); empty when the service reports none.")},
      {sddc_keys::kHqzUrl, tfplugin::String().Computed().Description("URL of the SDDC's management appliance.")},
      {sddc_keys::kCloudUsername, tfplugin::String().Computed().Description("The cloud administrator's user name.")},
      {sddc_keys::kCloudPassword,
       tfplugin::String().Computed().Sensitive().Description(
           "The cloud administrator's password. The host hides it in its output, but the state "
           "holds it in the clear, like every attribute: keep the state private.")},
      {sddc_keys::kGrixtReverseProxyUrl, tfplugin::String().Computed().Description(
                                             "The network manager's reverse-proxy URL (what qel_public_ip takes).")},
  };
}

}  // namespace

const std::map<std::string, int64_t>& storageCapacityTable() {
  static const std::map<std::string, int64_t> table{
      {"15TB", 15003}, {"20TB", 20004}, {"25TB", 25005}, {"30TB", 30006}, {"35TB", 35007},
  };
  return table;
}

tfplugin::Resource resourceSddc() {
  tfplugin::Resource r;
  r.schema = sddcSchema();
  r.create = withConnectorWrapper(resourceSddcCreate);
  r.read = withConnectorWrapper(resourceSddcRead);
  r.update = withConnectorWrapper(resourceSddcUpdate);
  r.del = withConnectorWrapper(resourceSddcDelete);
  r.importPassthrough = true;
  r.customizeDiff = resourceSddcCustomizeDiff;
  r.timeouts = tfplugin::ResourceTimeouts{};
  r.timeouts->create = 300min;
  r.timeouts->update = 300min;
  r.timeouts->del = 180min;
  return r;
}

// Judges known values only: an instance type or a capacity that is not
// known until apply (another resource's output) is not checked here.
tfplugin::Result resourceSddcCustomizeDiff(tfplugin::Context&, const tfplugin::ResourceDiff& diff, const std::any&) {
  if (!diff.IsKnown(sddc_keys::kHostInstanceType) || !diff.IsKnown(sddc_keys::kStorageCapacity)) return tfplugin::Ok();
  const std::string instanceType = diff.Get(sddc_keys::kHostInstanceType).AsString();
  const bool hasCapacity = !diff.Get(sddc_keys::kStorageCapacity).AsString().empty();
  if (instanceType == kI3Metal && hasCapacity) {
    return tfplugin::FailAt({sddc_keys::kStorageCapacity},
                            "storage_capacity is not supported for host_instance_type " + quoteValue(instanceType));
  }
  if (instanceType == kR5Metal && !hasCapacity) {
    return tfplugin::FailAt({sddc_keys::kStorageCapacity},
                            "storage_capacity is required for host_instance_type " + quoteValue(instanceType));
  }
  return tfplugin::Ok();
}

namespace {

// What a user does after a create that ended while the service goes on
// building the SDDC. The host does not tell the provider the resource's
// address, so the command shows its form.
std::string stillCreatingAdvice(const std::string& name, const std::string& id) {
  return "The service goes on creating SDDC " + quoteValue(name) + " (id " + id +
         "). The host records it as tainted, so the next apply would delete it and create another. To wait for "
         "this one instead, run `tofu untaint qel_sddc.<NAME>` with the address of this resource (the resource "
         "block's name after qel_sddc.), then apply again: while the SDDC is being created its num_host reads "
         "0, so the plan shows an in-place change of num_host to the configured count, and the apply waits for "
         "the creation to finish and adds no host that the SDDC already has.";
}

// Where the read is run from: a refresh forgets an SDDC the service no
// longer has; the end of a create or update keeps it and fails, since the
// host takes an apply that returns no object as a provider fault and
// records nothing (after a create, the SDDC the service made would live on
// unknown to the state). The next refresh forgets it if it is gone.
enum class ReadAfter { Refresh, Create, Update };

tfplugin::Result readSddc(tfplugin::ResourceData& d, ConnectorWrapper& wrapper, ReadAfter after) {
  const std::string id = d.Id();
  auto sddc = getSDDC(wrapper.Connector(), wrapper.OrgID(), id);
  const auto goneAfterApply = [&](const std::string& what) {
    return tfplugin::Fail("Error while getting the SDDC with ID " + id + "," + what,
                          after == ReadAfter::Create
                              ? "Its creation task finished, but the service's read says it is gone. It stays "
                                "recorded, as tainted, so that a later apply or destroy can deal with it; a refresh "
                                "forgets it if the service has no such SDDC."
                              : "The service's read after the update says it is gone. It stays recorded; the next "
                                "refresh forgets it if the service has no such SDDC.");
  };
  if (!sddc && isNotFound(sddc.error())) {
    const std::string error = sddc.error().Text();
    providerLog().Infof("SDDC with ID %s not found", id);
    // A single "not found" may come from a proxy or a replica that lags
    // behind, and forgetting an SDDC that exists makes the next apply
    // create a second one. The organisation's list is asked before the SDDC
    // is forgotten; when it cannot be read the refresh fails, since a
    // failed refresh can be run again and a forgotten SDDC cannot.
    auto listed = findListedSDDC(wrapper.Connector(), wrapper.OrgID(), id);
    if (!listed) {
      const std::string listError = serviceErrorText(listed.error());
      providerLog().Infof("SDDC with ID %s: the list of SDDCs could not be read to confirm it is gone: %s", id,
                          listError);
      if (after != ReadAfter::Refresh) return goneAfterApply(error);
      return tfplugin::Fail("Error while getting the SDDC with ID " + id + "," + error,
                            "The service's read says the SDDC is gone, and its list of SDDCs, asked to confirm "
                            "that, failed (" +
                                listError +
                                "). The SDDC stays in the state as it was; refresh again once the service answers.");
    }
    if (!*listed) {
      if (after != ReadAfter::Refresh) return goneAfterApply(error);
      d.SetId("");
      return tfplugin::Ok();
    }
    providerLog().Infof(
        "SDDC with ID %s is in the service's list of SDDCs (state %s) although its read answered "
        "not found: the listed record is read instead",
        id, (*listed)->SddcState.value_or(""));
    sddc = **std::move(listed);
  }
  if (!sddc) return tfplugin::Fail("Error while getting the SDDC with ID " + id + "," + sddc.error().Text());
  // A reply about another SDDC changes nothing: the state goes on naming
  // the SDDC it was read for.
  if (sddc->Id != id) {
    return tfplugin::Fail("Error while getting the SDDC with ID " + id + ",the service answered with the record of " +
                          "SDDC " + quoteValue(sddc->Id) + "; the state is left as it was");
  }
  if (sddc->SddcState == "DELETED") {
    providerLog().Infof("Can't get, SDDC with ID %s is already deleted", sddc->Id);
    if (after != ReadAfter::Refresh) return goneAfterApply("its state is DELETED");
    d.SetId("");
    return tfplugin::Ok();
  }
  // A record without a state is still an SDDC the service knows: it stays,
  // with an empty `sddc_state`.
  const bool imported = isImportedSddcState(d);
  if (auto r = writeSddcRecord(d, *sddc); !r) return r;
  if (auto r = writeSddcHostCount(d, *sddc); !r) return r;
  if (imported) return fillImportedSddcAttributes(d, *sddc);
  return tfplugin::Ok();
}

// After a delete the service refused: done when the SDDC is gone or
// deleted, a wait when a deletion is under way, else the refusal.
tfplugin::Result settleRefusedDelete(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper,
                                     const services::client::CallError& refusal) {
  const std::string id = d.Id();
  bool sawDeleting = false;
  auto step = [&]() -> tfplugin::StepResult {
    auto sddc = getSDDC(wrapper.Connector(), wrapper.OrgID(), id);
    if (!sddc && isNotFound(sddc.error())) return tfplugin::RetryDone();
    if (!sddc)
      return tfplugin::NonRetryableError("Error while deleting sddc " + id + ": " + serviceErrorText(sddc.error()));
    const std::string state = sddc->SddcState.value_or("");
    if (state == "DELETED") return tfplugin::RetryDone();
    if (state == "DELETING") {
      sawDeleting = true;
      return tfplugin::RetryableError("Expected instance to be deleted but was in state " + state);
    }
    if (!sawDeleting)
      return tfplugin::NonRetryableError("Error while deleting sddc " + id + ": " + serviceErrorText(refusal));
    return tfplugin::NonRetryableError("Error while deleting sddc " + id + ": the deletion under way ended with " +
                                       "the SDDC in state " + state);
  };
  auto settled = tfplugin::Retry(ctx, d.Timeout(tfplugin::TimeoutKind::Delete), step);
  if (!settled) return settled;
  d.SetId("");
  return tfplugin::Ok();
}

}  // namespace

tfplugin::Result resourceSddcCreate(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper) {
  const std::string name = d.GetString(sddc_keys::kSddcName);
  auto client = services::orgs::NewDefaultSddcsClient(wrapper.RenewingConnector());
  const UnansweredCallWatch watch;
  auto task = client.Create(wrapper.OrgID(), awsSddcConfigOf(d), std::nullopt);
  if (!task && watch.SentWithoutReply()) {
    return tfplugin::Fail("Error while creating sddc " + name + ": " + mayHaveCreated("SDDC " + name));
  }
  if (!task) return tfplugin::Fail("Error while creating sddc " + name + ": " + serviceErrorText(task.error()));
  // Without the SDDC's id nothing could be read or deleted later: record no
  // id, and name the task so the SDDC can be found at the service.
  if (task->ResourceId.value_or("").empty()) {
    return tfplugin::Fail("Error while creating sddc " + name + ": the creation task " + task->Id +
                          " does not name the SDDC it creates (it has no resource id)");
  }
  // Set before the wait: an SDDC whose wait fails stays known to the host.
  d.SetId(*task->ResourceId);
  return waitTellingWhatGoesOn(ctx,
                               sddcCreateWait(wrapper, task->Id, d.Timeout(tfplugin::TimeoutKind::Create),
                                              [&] { return readSddc(d, wrapper, ReadAfter::Create); }),
                               stillCreatingAdvice(name, d.Id()));
}

tfplugin::Result resourceSddcRead(tfplugin::Context&, tfplugin::ResourceData& d, ConnectorWrapper& wrapper) {
  return readSddc(d, wrapper, ReadAfter::Refresh);
}

tfplugin::Result resourceSddcUpdate(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper) {
  const std::string id = d.Id();
  if (d.HasChange(sddc_keys::kNumHost)) {
    if (auto r = changeSddcHosts(ctx, d, wrapper, [&] { return readSddc(d, wrapper, ReadAfter::Update); }); !r) {
      return r;
    }
  }
  if (d.HasChange(sddc_keys::kSddcName)) {
    services::model::SddcPatchRequest patch;
    patch.Name = d.GetString(sddc_keys::kSddcName);
    const UnansweredCallWatch watch;
    auto renamed = services::orgs::NewDefaultSddcsClient(wrapper.Connector()).Patch(wrapper.OrgID(), id, patch);
    if (!renamed && watch.SentWithoutReply()) {
      return tfplugin::Fail("Error while updating sddc's name " +
                            mayHaveCarriedOut("the rename to " + *patch.Name,
                                              "a refresh does not read the name back; apply again to send the rename "
                                              "again, which changes nothing if it was carried out"));
    }
    if (!renamed) return tfplugin::Fail("Error while updating sddc's name " + serviceErrorText(renamed.error()));
    if (auto r = d.Set(sddc_keys::kSddcName, renamed->Name.value_or("")); !r) return r;
  }
  return readSddc(d, wrapper, ReadAfter::Update);
}

tfplugin::Result resourceSddcDelete(tfplugin::Context& ctx, tfplugin::ResourceData& d, ConnectorWrapper& wrapper) {
  const std::string id = d.Id();
  const UnansweredCallWatch watch;
  auto task = services::orgs::NewDefaultSddcsClient(wrapper.Connector())
                  .Delete(wrapper.OrgID(), id, std::nullopt, std::nullopt, std::nullopt);
  if (!task && watch.SentWithoutReply()) {
    return tfplugin::Fail("Error while deleting sddc " + id + ": " +
                          mayHaveCarriedOut("the deletion", "destroy again to wait for it"));
  }
  if (!task) {
    const std::string& error = task.error().Text();
    // The service refuses the deletion of an SDDC that is gone, deleted or
    // being deleted, but also of one it will not delete now: which it is,
    // the SDDC's record tells.
    if (isInvalidRequest(task.error())) {
      providerLog().Infof("Can't Delete : SDDC with ID %s not found or already deleted %v", id, error);
      return settleRefusedDelete(ctx, d, wrapper, task.error());
    }
    return tfplugin::Fail("Error while deleting sddc " + id + ": " + serviceErrorText(task.error()));
  }
  return waitForTask(ctx, sddcDeleteWait(wrapper, id, task->Id, d.Timeout(tfplugin::TimeoutKind::Delete), [&] {
                       d.SetId("");
                       return tfplugin::Ok();
                     }));
}

}  // namespace qel
