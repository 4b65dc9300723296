/*
 * Answers the host's gRPC calls: a handler decodes the request against the block of the named
 * type, passes the values to the ProviderCore and encodes what comes back. Calls that do such work
 * run inside Handle, which counts them for WaitUntilIdle and turns exceptions into diagnostics.
 * Problems travel in the response's diagnostics while the gRPC status stays OK. A value that can't
 * be decoded ends the call early, but a result is encoded even beside errors, since the host needs
 * both. The schema message is built once in the constructor and only read later.
 */
#include "tfplugin/internal/provider_service.hpp"

#include <expected>

#include "tfplugin/internal/json_codec.hpp"
#include "tfplugin/internal/log.hpp"
#include "tfplugin/internal/msgpack_codec.hpp"
#include "tfplugin/internal/proto_convert.hpp"

namespace tfplugin::internal {

namespace {

using Diags = google::protobuf::RepeatedPtrField<tfplugin5::Diagnostic>;

// Wraps the single diagnostic in a list so that DiagnosticsToProto does the conversion. It
// appends, so entries already in the response stay.
void AddError(Diags* out, std::string summary, std::string detail = {}) {
  DiagnosticsToProto({Diagnostic{.summary = std::move(summary), .detail = std::move(detail)}}, out);
}

// Msgpack is preferred when both encodings are filled. With neither, the value reads as null, the
// same as an object that doesn't exist. A null sent as msgpack is one byte long, not empty, so it
// goes through the decoder.
std::expected<Value, std::string> Decode(const Block& block, const tfplugin5::DynamicValue& v) {
  if (!v.msgpack().empty()) return DecodeMsgpack(block, v.msgpack());
  if (!v.json().empty()) return DecodeJson(block, v.json());
  return Value::Null();
}

// Decodes into `out`; false (with the error diagnostic added) on failure.
bool DecodeInto(const Block& block, const tfplugin5::DynamicValue& v, const char* what, Value& out, Diags* diags) {
  auto decoded = Decode(block, v);
  if (!decoded) {
    // The caller's wording ends up in the summary, as in "Invalid prior state value from the
    // host"; the decoder's own message becomes the detail.
    AddError(diags, std::string("Invalid ") + what + " value from the host", decoded.error());
    return false;
  }
  // The output is assigned on success only, so after a false return it still holds what the caller
  // put there.
  out = std::move(*decoded);
  return true;
}

// Returns nothing to check: a value that doesn't fit the block is reported in the diagnostics, and
// a null takes its place in the message.
void Encode(const Block& block, const Value& value, tfplugin5::DynamicValue* out, Diags* diags) {
  auto encoded = EncodeMsgpack(block, value);
  if (!encoded) {
    AddError(diags, "Internal error in the provider plugin: the result does not fit the schema", encoded.error());
    // A null object still tells the host something well-formed.
    encoded = EncodeMsgpack(block, Value::Null());
  }
  out->set_msgpack(std::move(*encoded));
}

void ToProto(const Diagnostics& diags, Diags* out) { DiagnosticsToProto(diags, out); }

// A null return means the error is already in the response, so callers just return. Otherwise the
// pointer leads into the core's own map and must not be kept beyond the core's lifetime.
const ResourceType* ResourceOrError(const ProviderCore& core, const std::string& name, Diags* diags) {
  const ResourceType* type = core.FindResource(name);
  if (!type) AddError(diags, "unknown resource type \"" + name + "\"");
  return type;
}

// Kept apart from the resource lookup because the two are separate maps: the same name may stand
// in both, with different blocks.
const ResourceType* DataSourceOrError(const ProviderCore& core, const std::string& name, Diags* diags) {
  const ResourceType* type = core.FindDataSource(name);
  if (!type) AddError(diags, "unknown data source \"" + name + "\"");
  return type;
}

}  // namespace

// Runs one call's body between raising and lowering the running count. The diagnostics must belong
// to the response the body fills, so that an exception halfway adds its error to whatever was
// reported before it.
template <typename Body>
grpc::Status ProviderService::Handle(const char* call, Diags* diags, Body&& body) {
  {
    // Counted before the body starts, so WaitUntilIdle can't see zero while this call is at work.
    // The lock is released again before the body runs, which lets calls overlap.
    std::lock_guard lock(callsMu_);
    ++runningCalls_;
  }
  try {
    body();
  } catch (const std::exception& e) {
    // The failure goes to the log as well as to the host, with the call's name in both.
    Log(LogLevel::Error, std::string(call) + ": " + e.what());
    AddError(diags, std::string("Internal error in the provider plugin during ") + call, e.what());
  } catch (...) {
    Log(LogLevel::Error, std::string(call) + ": unknown exception");
    AddError(diags, std::string("Internal error in the provider plugin during ") + call);
  }
  {
    // Exceptions from the body reach this point too, because both catch clauses end normally.
    // Without that, a throwing call would stay in the count and WaitUntilIdle would run into its
    // timeout.
    std::lock_guard lock(callsMu_);
    --runningCalls_;
  }
  // Wakes waiters after every call, not just the last: with two running, the first to end leaves
  // 1, and a waiter rechecks the count and sleeps on.
  callsIdle_.notify_all();
  // OK even after a failure, since the error is in the diagnostics; a failed status would reach
  // the host as a broken call instead of a message about the provider.
  return grpc::Status::OK;
}

// True once no counted call is running, false if the timeout passes first; an idle service returns
// at once. New calls are not turned away, so the answer holds only for that moment unless the
// caller has stopped them from arriving.
bool ProviderService::WaitUntilIdle(std::chrono::milliseconds timeout) {
  std::unique_lock lock(callsMu_);
  return callsIdle_.wait_for(lock, timeout, [this] { return runningCalls_ == 0; });
}

// Converts every block up front, so GetSchema only has to copy a finished message and concurrent
// calls can read it without a lock. The provider itself is given an empty description.
ProviderService::ProviderService(std::shared_ptr<ProviderCore> core) : core_(std::move(core)) {
  *schema_.mutable_provider() = SchemaToProto(core_->ProviderBlock(), "");
  for (const auto& [name, type] : core_->Resources()) {
    (*schema_.mutable_resource_schemas())[name] = SchemaToProto(*type.block, type.resource.description);
  }
  for (const auto& [name, type] : core_->DataSources()) {
    (*schema_.mutable_data_source_schemas())[name] = SchemaToProto(*type.block, type.resource.description);
  }
  // The schema is fixed at build time, so a host may reuse one it cached.
  schema_.mutable_server_capabilities()->set_get_provider_schema_optional(true);
}

grpc::Status ProviderService::GetMetadata(grpc::ServerContext*, const tfplugin5::GetProviderMetadata::Request*,
                                          tfplugin5::GetProviderMetadata::Response* resp) {
  return Handle("GetMetadata", resp->mutable_diagnostics(), [&] {
    *resp->mutable_server_capabilities() = schema_.server_capabilities();
    // Only the type names are sent, no schemas, which keeps this answer small for a host that
    // doesn't need the full schema yet.
    for (const auto& [name, type] : core_->Resources()) resp->add_resources()->set_type_name(name);
    for (const auto& [name, type] : core_->DataSources()) resp->add_data_sources()->set_type_name(name);
  });
}

grpc::Status ProviderService::GetSchema(grpc::ServerContext*, const tfplugin5::GetProviderSchema::Request*,
                                        tfplugin5::GetProviderSchema::Response* resp) {
  // Replaces the whole response, its diagnostics included; nothing has been added to them by this
  // point.
  return Handle("GetSchema", resp->mutable_diagnostics(), [&] { *resp = schema_; });
}

grpc::Status ProviderService::PrepareProviderConfig(grpc::ServerContext*,
                                                    const tfplugin5::PrepareProviderConfig::Request* req,
                                                    tfplugin5::PrepareProviderConfig::Response* resp) {
  return Handle("PrepareProviderConfig", resp->mutable_diagnostics(), [&] {
    Value config;
    // On a decoding failure the prepared configuration stays unset and the host gets only the
    // error.
    if (!DecodeInto(core_->ProviderBlock(), req->config(), "provider configuration", config,
                    resp->mutable_diagnostics()))
      return;
    // Errors found here don't stop the method: the copy below is made either way, and the host
    // judges by the diagnostics.
    ToProto(core_->ValidateProviderConfig(config), resp->mutable_diagnostics());
    // The configuration goes back as it came; defaults are applied at Configure.
    *resp->mutable_prepared_config() = req->config();
  });
}

grpc::Status ProviderService::ValidateResourceTypeConfig(grpc::ServerContext*,
                                                         const tfplugin5::ValidateResourceTypeConfig::Request* req,
                                                         tfplugin5::ValidateResourceTypeConfig::Response* resp) {
  return Handle("ValidateResourceTypeConfig", resp->mutable_diagnostics(), [&] {
    const ResourceType* type = ResourceOrError(*core_, req->type_name(), resp->mutable_diagnostics());
    if (!type) return;
    Value config;
    // The type has to be found first, because its block tells the decoder which attributes to
    // expect.
    if (!DecodeInto(*type->block, req->config(), "configuration", config, resp->mutable_diagnostics())) return;
    ToProto(core_->ValidateConfig(*type, config), resp->mutable_diagnostics());
  });
}

grpc::Status ProviderService::ValidateDataSourceConfig(grpc::ServerContext*,
                                                       const tfplugin5::ValidateDataSourceConfig::Request* req,
                                                       tfplugin5::ValidateDataSourceConfig::Response* resp) {
  // Takes the same path as ValidateResourceTypeConfig, but looks the name up among the data
  // sources, so a resource's name is an unknown type here.
  return Handle("ValidateDataSourceConfig", resp->mutable_diagnostics(), [&] {
    const ResourceType* type = DataSourceOrError(*core_, req->type_name(), resp->mutable_diagnostics());
    if (!type) return;
    Value config;
    if (!DecodeInto(*type->block, req->config(), "configuration", config, resp->mutable_diagnostics())) return;
    ToProto(core_->ValidateConfig(*type, config), resp->mutable_diagnostics());
  });
}

grpc::Status ProviderService::UpgradeResourceState(grpc::ServerContext*,
                                                   const tfplugin5::UpgradeResourceState::Request* req,
                                                   tfplugin5::UpgradeResourceState::Response* resp) {
  return Handle("UpgradeResourceState", resp->mutable_diagnostics(), [&] {
    const ResourceType* type = ResourceOrError(*core_, req->type_name(), resp->mutable_diagnostics());
    if (!type) return;
    // Stored JSON goes on to the core. Without it, flat entries are refused with an error and no
    // upgraded state, while a request with neither is answered by an encoded null.
    if (req->raw_state().json().empty()) {
      if (!req->raw_state().flatmap().empty()) {
        return AddError(resp->mutable_diagnostics(), "the state of " + req->type_name() +
                                                         " is stored in the legacy flat format, which this "
                                                         "provider cannot read; refresh it with an older host first");
      }
      return Encode(*type->block, Value::Null(), resp->mutable_upgraded_state(), resp->mutable_diagnostics());
    }
    // SchemaToProto gives each schema version 0, so there are no steps between versions to run:
    // the stored JSON is decoded against the present block.
    auto result = core_->UpgradeResourceState(*type, req->raw_state().json());
    ToProto(result.diags, resp->mutable_diagnostics());
    // Runs after a failed upgrade as well; the state is then null and the diagnostics say why.
    Encode(*type->block, result.state, resp->mutable_upgraded_state(), resp->mutable_diagnostics());
  });
}

grpc::Status ProviderService::Configure(grpc::ServerContext*, const tfplugin5::Configure::Request* req,
                                        tfplugin5::Configure::Response* resp) {
  return Handle("Configure", resp->mutable_diagnostics(), [&] {
    Value config;
    if (!DecodeInto(core_->ProviderBlock(), req->config(), "provider configuration", config,
                    resp->mutable_diagnostics()))
      return;
    // The response carries diagnostics only. The configured meta value stays in the core, where
    // later reads, plans and applies pick it up.
    ToProto(core_->Configure(config), resp->mutable_diagnostics());
  });
}

grpc::Status ProviderService::ReadResource(grpc::ServerContext*, const tfplugin5::ReadResource::Request* req,
                                           tfplugin5::ReadResource::Response* resp) {
  return Handle("ReadResource", resp->mutable_diagnostics(), [&] {
    const ResourceType* type = ResourceOrError(*core_, req->type_name(), resp->mutable_diagnostics());
    if (!type) return;
    Value state;
    if (!DecodeInto(*type->block, req->current_state(), "state", state, resp->mutable_diagnostics())) return;
    // Three outcomes share the lines below: a refreshed object, the state as it came when the read
    // failed, and null when the object is gone.
    auto result = core_->ReadResource(*type, state);
    ToProto(result.diags, resp->mutable_diagnostics());
    Encode(*type->block, result.state, resp->mutable_new_state(), resp->mutable_diagnostics());
    // The host's private bytes go back untouched and undecoded; nothing in this service reads
    // them.
    resp->set_private_(req->private_());
  });
}

grpc::Status ProviderService::PlanResourceChange(grpc::ServerContext*,
                                                 const tfplugin5::PlanResourceChange::Request* req,
                                                 tfplugin5::PlanResourceChange::Response* resp) {
  return Handle("PlanResourceChange", resp->mutable_diagnostics(), [&] {
    const ResourceType* type = ResourceOrError(*core_, req->type_name(), resp->mutable_diagnostics());
    if (!type) return;
    // A null prior means a create and a null configuration a destroy, so neither is an error here.
    // If either can't be decoded, the call ends before anything is planned.
    Value prior, config;
    if (!DecodeInto(*type->block, req->prior_state(), "prior state", prior, resp->mutable_diagnostics())) return;
    if (!DecodeInto(*type->block, req->config(), "configuration", config, resp->mutable_diagnostics())) return;
    auto result = core_->PlanResourceChange(*type, prior, config);
    ToProto(result.diags, resp->mutable_diagnostics());
    // After a validation error this encodes a null plan, so the diagnostics are what tells that
    // case from a planned destroy.
    Encode(*type->block, result.planned, resp->mutable_planned_state(), resp->mutable_diagnostics());
    // Each path becomes its own message: "size" alone gives one path with a single name step.
    for (const auto& path : result.requiresReplace) PathToProto(path, resp->add_requires_replace());
    // The plan hands on the private bytes of the prior state as they are, since planning adds none
    // of its own.
    resp->set_planned_private(req->prior_private());
  });
}

grpc::Status ProviderService::ApplyResourceChange(grpc::ServerContext*,
                                                  const tfplugin5::ApplyResourceChange::Request* req,
                                                  tfplugin5::ApplyResourceChange::Response* resp) {
  return Handle("ApplyResourceChange", resp->mutable_diagnostics(), [&] {
    const ResourceType* type = ResourceOrError(*core_, req->type_name(), resp->mutable_diagnostics());
    if (!type) return;
    // Only the two states are decoded. The apply works from the plan, which already has the
    // configuration and its defaults in it, so nothing is planned anew here.
    Value prior, planned;
    if (!DecodeInto(*type->block, req->prior_state(), "prior state", prior, resp->mutable_diagnostics())) return;
    if (!DecodeInto(*type->block, req->planned_state(), "planned state", planned, resp->mutable_diagnostics())) return;
    auto result = core_->ApplyResourceChange(*type, prior, planned);
    ToProto(result.diags, resp->mutable_diagnostics());
    // The state is sent even when the handler failed: it may describe an object that was created
    // in part, or one whose deletion didn't succeed, and the host has to keep it.
    Encode(*type->block, result.state, resp->mutable_new_state(), resp->mutable_diagnostics());
  });
}

grpc::Status ProviderService::ImportResourceState(grpc::ServerContext*,
                                                  const tfplugin5::ImportResourceState::Request* req,
                                                  tfplugin5::ImportResourceState::Response* resp) {
  return Handle("ImportResourceState", resp->mutable_diagnostics(), [&] {
    const ResourceType* type = ResourceOrError(*core_, req->type_name(), resp->mutable_diagnostics());
    if (!type) return;
    auto result = core_->ImportResourceState(*type, req->id());
    ToProto(result.diags, resp->mutable_diagnostics());
    // A type without import support comes back as a null state with an error; returning here
    // leaves the list of imported resources empty instead of adding a null one.
    if (result.state.IsNull()) return;
    auto* imported = resp->add_imported_resources();
    // An import yields exactly one object, of the type that was asked for.
    imported->set_type_name(req->type_name());
    Encode(*type->block, result.state, imported->mutable_state(), resp->mutable_diagnostics());
  });
}

grpc::Status ProviderService::ReadDataSource(grpc::ServerContext*, const tfplugin5::ReadDataSource::Request* req,
                                             tfplugin5::ReadDataSource::Response* resp) {
  return Handle("ReadDataSource", resp->mutable_diagnostics(), [&] {
    const ResourceType* type = DataSourceOrError(*core_, req->type_name(), resp->mutable_diagnostics());
    if (!type) return;
    Value config;
    if (!DecodeInto(*type->block, req->config(), "configuration", config, resp->mutable_diagnostics())) return;
    auto result = core_->ReadDataSource(*type, config);
    ToProto(result.diags, resp->mutable_diagnostics());
    // When validation or the read failed, this encodes null, as a data source has no earlier state
    // to fall back on.
    Encode(*type->block, result.state, resp->mutable_state(), resp->mutable_diagnostics());
  });
}

// Doesn't go through Handle: there is no body that could throw, and the empty response is already
// complete. WaitUntilIdle therefore doesn't count it.
grpc::Status ProviderService::GetFunctions(grpc::ServerContext*, const tfplugin5::GetFunctions::Request*,
                                           tfplugin5::GetFunctions::Response*) {
  return grpc::Status::OK;  // the provider declares no functions
}

grpc::Status ProviderService::GetResourceIdentitySchemas(grpc::ServerContext*,
                                                         const tfplugin5::GetResourceIdentitySchemas::Request*,
                                                         tfplugin5::GetResourceIdentitySchemas::Response*) {
  return grpc::Status::OK;  // no resource declares an identity
}

// Raises the stop signal and returns without waiting for the handlers still running; those calls
// answer on their own once their waits end. It isn't counted as a running call either, so it never
// delays WaitUntilIdle.
grpc::Status ProviderService::Stop(grpc::ServerContext*, const tfplugin5::Stop::Request*, tfplugin5::Stop::Response*) {
  Log(LogLevel::Info, "the host asked the provider to stop");
  core_->Stop();
  return grpc::Status::OK;
}

}  // namespace tfplugin::internal
