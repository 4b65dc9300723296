/*
 * Carries out the host's calls on decoded values: it validates a configuration, plans from it,
 * runs the provider's handlers and shapes what they wrote into the state to record. Types and
 * blocks are built once in the constructor and only read afterwards. Configure stores the meta
 * value that later handlers receive; before it succeeds they get an empty one. Failures of
 * handlers come back as diagnostics next to a state, and that state can matter even when there are
 * errors, so callers must pass on both.
 */
#include "tfplugin/internal/provider_core.hpp"

#include "tfplugin/internal/config_validation.hpp"
#include "tfplugin/internal/json_codec.hpp"
#include "tfplugin/internal/log.hpp"
#include "tfplugin/internal/planner.hpp"
#include "tfplugin/internal/state_data.hpp"
#include "tfplugin/internal/state_merge.hpp"
#include "tfplugin/internal/value_shape.hpp"

namespace tfplugin::internal {

namespace {

Diagnostic ErrorDiagnostic(std::string summary) {
  return Diagnostic{.severity = Diagnostic::Severity::Error, .summary = std::move(summary)};
}

// Appends whatever the result holds without asking whether it succeeded. The parameter is a named
// value, so it outlives the loop that moves from it.
void AddResult(Diagnostics& diags, Result result) {
  for (auto& d : std::move(result).diagnostics()) diags.push_back(std::move(d));
}

// Handlers are the provider's code: whatever they throw ends as an error
// of this call, never as a crash of the plugin.
template <typename Call>
Result Guarded(const char* what, Call&& call) {
  // A standard exception keeps its message in the diagnostic; anything else leaves only the name
  // of the handler to report.
  try {
    return call();
  } catch (const std::exception& e) {
    return Fail(std::string("internal error in the provider's ") + what + ": " + e.what());
  } catch (...) {
    return Fail(std::string("internal error in the provider's ") + what);
  }
}

Result RunHandler(const char* what, const CrudFunc& handler, Context& ctx, ResourceData& d, const std::any& meta) {
  // A handler the resource doesn't declare counts as success: without an update function, for
  // example, ApplyResourceChange goes on as if the update had worked.
  if (!handler) return Ok();
  return Guarded(what, [&] { return handler(ctx, d, meta); });
}

const std::optional<ResourceTimeouts>& TimeoutsOf(const ResourceType& type) { return type.resource.timeouts; }

// Pairs a copy of each declaration with the block built from its schema. The maps stay unchanged
// after construction, so FindResource and FindDataSource can hand out plain pointers into them
// without a lock.
std::map<std::string, ResourceType> BuildTypes(const std::map<std::string, Resource>& declared, BlockRole role) {
  std::map<std::string, ResourceType> out;
  for (const auto& [name, resource] : declared) {
    out.emplace(name,
                ResourceType{
                    .name = name, .resource = resource, .block = BuildBlock(resource.schema, role, resource.timeouts)});
  }
  return out;
}

// Compares top-level attributes only. One that is unknown, even in part, in the plan is skipped,
// because there the handler is the one to supply the value. A planned size of 10 against a written
// 12 is logged.
void LogDroppedWrites(const ResourceType& type, const Value& planned, const Value& written) {
  for (const auto& attr : type.block->attributes) {
    const Value& p = planned.Get(attr.name);
    if (p.IsWhollyKnown() && !(p == written.Get(attr.name))) {
      Log(LogLevel::Debug, type.name + ": kept the planned value of " + attr.name +
                               " over the one the handler wrote; the next refresh reads it");
    }
  }
}

}  // namespace

// The blocks are built from the member provider_, not from the parameter, which has been moved
// from by then. This relies on provider_ being declared before them in the class.
ProviderCore::ProviderCore(Provider provider, EnvLookup env)
    : provider_(std::move(provider)),
      env_(std::move(env)),
      providerBlock_(BuildBlock(provider_.schema, BlockRole::Provider)),
      resources_(BuildTypes(provider_.resources, BlockRole::Resource)),
      dataSources_(BuildTypes(provider_.dataSources, BlockRole::DataSource)) {}

const ResourceType* ProviderCore::FindResource(const std::string& name) const {
  auto it = resources_.find(name);
  return it == resources_.end() ? nullptr : &it->second;
}

const ResourceType* ProviderCore::FindDataSource(const std::string& name) const {
  auto it = dataSources_.find(name);
  return it == dataSources_.end() ? nullptr : &it->second;
}

// Hands out a shared copy of the pointer, so a running handler keeps its meta value alive even if
// Configure replaces it meanwhile.
std::shared_ptr<const std::any> ProviderCore::Meta() const {
  std::lock_guard lock(metaMu_);
  return meta_;
}

void ProviderCore::Stop() { stop_->Stop(); }

Diagnostics ProviderCore::ValidateProviderConfig(const Value& config) const {
  return internal::ValidateConfig(*providerBlock_, config, env_);
}

Diagnostics ProviderCore::Configure(const Value& config) {
  // Validation runs again here instead of relying on an earlier ValidateProviderConfig call.
  // Diagnostics that aren't errors stay in the list and are returned with the rest.
  Diagnostics diags = internal::ValidateConfig(*providerBlock_, config, env_);
  if (HasError(diags)) return diags;
  if (!provider_.configure) return diags;
  Value values = ApplyDefaults(*providerBlock_, config, env_).planned;
  StateData data(providerBlock_, std::nullopt, Value::Null(), values);
  // The check sees the same data as the configure function, defaults included, and an error from
  // it keeps that function from running.
  if (provider_.checkConfigure) {
    AddResult(diags, Guarded("configuration check", [&] { return provider_.checkConfigure(data); }));
    if (HasError(diags)) return diags;
  }
  Context ctx = NewContext();
  // Filled only when the configure function succeeds. After a failure or an exception it stays
  // null, and the meta value installed earlier remains in use.
  std::shared_ptr<const std::any> meta;
  AddResult(diags, Guarded("configure function", [&]() -> Result {
              auto configured = provider_.configure(ctx, data);
              if (!configured) return Fail(configured.error().message);
              meta = std::make_shared<const std::any>(std::move(*configured));
              return Ok();
            }));
  if (meta) {
    // The lock covers just the pointer's replacement; the provider's own code has already
    // finished, so it can't hold up other calls.
    std::lock_guard lock(metaMu_);
    meta_ = std::move(meta);
  }
  return diags;
}

Diagnostics ProviderCore::ValidateConfig(const ResourceType& type, const Value& config) const {
  return internal::ValidateConfig(*type.block, config, env_);
}

StateResult ProviderCore::UpgradeResourceState(const ResourceType& type, std::string_view json) const {
  auto state = DecodeJson(*type.block, json);
  if (!state)
    return StateResult{
        .diags = {ErrorDiagnostic("cannot read the stored state of " + type.name + ": " + state.error())}};
  return StateResult{.state = std::move(*state)};
}

StateResult ProviderCore::ReadResource(const ResourceType& type, const Value& state) {
  // With no recorded object there is nothing to refresh, so the handler isn't run.
  if (state.IsNull()) return StateResult{};
  StateData data(type.block, TimeoutsOf(type), state, state);
  Context ctx = NewContext();
  auto meta = Meta();
  StateResult result;
  AddResult(result.diags, RunHandler("read", type.resource.read, ctx, data, *meta));
  if (HasError(result.diags)) {
    result.state = state;  // the host keeps its prior state on an error
    return result;
  }
  // An empty id means the object is gone: the host forgets it.
  if (data.Id().empty()) return result;
  result.state = WithFixedDefaults(*type.block, NormalizeRead(*type.block, state, data.Current()));
  return result;
}

PlanResult ProviderCore::PlanResourceChange(const ResourceType& type, const Value& prior, const Value& config) {
  PlanResult result;
  if (config.IsNull()) return result;  // destroy
  result.diags = internal::ValidateConfig(*type.block, config, env_);
  // Planning starts only from a configuration without errors; otherwise the planned value stays
  // null beside the diagnostics.
  if (HasError(result.diags)) return result;
  auto change = PlanChange(*type.block, prior, config, env_);
  result.planned = std::move(change.planned);
  result.requiresReplace = std::move(change.requiresReplace);
  // A plan equal to the prior state has no change to customise. On a create the prior is null and
  // the plan is an object, so the customiser runs.
  if (type.resource.customizeDiff && !(result.planned == prior)) {
    PlannedDiff diff(type.block, prior, result.planned);
    Context ctx = NewContext();
    auto meta = Meta();
    AddResult(result.diags, Guarded("diff customiser", [&] { return type.resource.customizeDiff(ctx, diff, *meta); }));
  }
  return result;
}

// The two values select the operation: a null plan destroys, a null prior creates, and two objects
// update.
StateResult ProviderCore::ApplyResourceChange(const ResourceType& type, const Value& prior, const Value& planned) {
  Context ctx = NewContext();
  auto meta = Meta();
  StateResult result;

  if (planned.IsNull()) {  // destroy
    // Both null means there is no object to delete, so no handler runs.
    if (prior.IsNull()) return result;
    StateData data(type.block, TimeoutsOf(type), prior, prior);
    AddResult(result.diags, RunHandler("delete", type.resource.del, ctx, data, *meta));
    // A failed delete leaves the object recorded as it was.
    if (HasError(result.diags)) result.state = prior;
    return result;
  }

  const bool create = prior.IsNull();
  StateData data(type.block, TimeoutsOf(type), prior, planned);
  AddResult(result.diags, create ? RunHandler("create", type.resource.create, ctx, data, *meta)
                                 : RunHandler("update", type.resource.update, ctx, data, *meta));
  // No id: nothing exists (a create that failed before it made anything,
  // or an object that vanished).
  if (data.Id().empty()) return result;
  const Value written = data.Current();
  // A create that failed after setting an id is left out on purpose: it goes on to the merge
  // below, so the half-made object is recorded with its errors and the host doesn't lose track of
  // it.
  if (!create && HasError(result.diags)) {
    // A failed update changed at most what the handler wrote: the rest of
    // the object is as it was, so the next plan proposes the change again.
    result.state = KeepPriorUnwritten(*type.block, prior, planned, written,
                                      [&](const std::string& name) { return data.Written(name); });
    return result;
  }
  result.state = MergeApplied(*type.block, planned, written);
  if (!HasError(result.diags)) LogDroppedWrites(type, planned, written);
  return result;
}

StateResult ProviderCore::ImportResourceState(const ResourceType& type, const std::string& id) const {
  if (!type.resource.importPassthrough) {
    return StateResult{.diags = {ErrorDiagnostic("resource " + type.name + " doesn't support import")}};
  }
  ValueMap attributes;
  // Each attribute gets an entry, null for now, so the object has the full shape of its block. The
  // end hint affects speed only, not the resulting order.
  for (const auto& attr : type.block->attributes) attributes.emplace_hint(attributes.end(), attr.name, Value());
  // Replaces the null entry with the given id, the one thing known at this point. No handler runs
  // here; the host's following read has to fill in the rest.
  attributes[kIdAttribute] = Value(id);
  return StateResult{.state = Value::Object(std::move(attributes))};
}

StateResult ProviderCore::ReadDataSource(const ResourceType& type, const Value& config) {
  StateResult result;
  result.diags = internal::ValidateConfig(*type.block, config, env_);
  if (HasError(result.diags)) return result;
  const Value planned = ApplyDefaults(*type.block, config, env_).planned;
  // A data source has no prior state, so null stands in for it, and an error below returns a null
  // state instead of an older one.
  StateData data(type.block, std::nullopt, Value::Null(), planned);
  Context ctx = NewContext();
  auto meta = Meta();
  AddResult(result.diags, RunHandler("read", type.resource.read, ctx, data, *meta));
  if (HasError(result.diags)) return result;
  result.state = MergeApplied(*type.block, planned, data.Current());
  return result;
}

}  // namespace tfplugin::internal
