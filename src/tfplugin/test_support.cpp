/*
 * Builds the SDK's internal state, diff and validation inputs from plain attribute maps. The
 * functions that take a schema turn it into a block with its resource or provider role, wrap the
 * maps as object values and hand both to the internal code.
 */
#include "tfplugin/test_support.hpp"

#include "tfplugin/internal/block.hpp"
#include "tfplugin/internal/config_validation.hpp"
#include "tfplugin/internal/planner.hpp"
#include "tfplugin/internal/state_data.hpp"

namespace tfplugin::test {

namespace {

using internal::BlockRole;

// An empty map stands for no prior object and becomes null; current and planned maps stay objects
// even when empty.
Value ObjectOrNull(ValueMap values) { return values.empty() ? Value::Null() : Value::Object(std::move(values)); }

}  // namespace

std::unique_ptr<ResourceData> NewResourceData(const Resource& resource, ValueMap prior, ValueMap current) {
  return std::make_unique<internal::StateData>(
      internal::BuildBlock(resource.schema, BlockRole::Resource, resource.timeouts), resource.timeouts,
      ObjectOrNull(std::move(prior)), Value::Object(std::move(current)));
}

std::unique_ptr<ResourceData> NewProviderConfig(const Provider& provider, ValueMap config) {
  auto block = internal::BuildBlock(provider.schema, BlockRole::Provider);
  // The process environment goes in too, so variables set for the test run can matter.
  Value values =
      internal::ApplyDefaults(*block, Value::Object(std::move(config)), internal::ProcessEnvironment()).planned;
  return std::make_unique<internal::StateData>(block, std::nullopt, Value::Null(), values);
}

Value StateOf(const ResourceData& data) {
  // An accessor of another class than StateData gives null instead of failing.
  if (const auto* state = dynamic_cast<const internal::StateData*>(&data)) return state->Current();
  return Value::Null();
}

std::unique_ptr<ResourceDiff> NewResourceDiff(const Resource& resource, ValueMap prior, ValueMap planned) {
  return std::make_unique<internal::PlannedDiff>(
      internal::BuildBlock(resource.schema, BlockRole::Resource, resource.timeouts), ObjectOrNull(std::move(prior)),
      Value::Object(std::move(planned)));
}

Diagnostics ValidateResourceConfig(const Resource& resource, ValueMap config) {
  auto block = internal::BuildBlock(resource.schema, BlockRole::Resource, resource.timeouts);
  return internal::ValidateConfig(*block, Value::Object(std::move(config)), internal::ProcessEnvironment());
}

}  // namespace tfplugin::test
