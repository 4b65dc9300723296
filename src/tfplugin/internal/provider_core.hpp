// The provider's answer to every call the host makes, over decoded values;
// the gRPC service around it only converts messages. Calls may run at the
// same time: after construction only the configured meta value changes
// (under a lock) and the stop signal is shared by every running handler.
#pragma once

#include <any>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tfplugin/diagnostics.hpp"
#include "tfplugin/internal/block.hpp"
#include "tfplugin/internal/defaults.hpp"
#include "tfplugin/provider.hpp"
#include "tfplugin/stop_signal.hpp"

namespace tfplugin::internal {

struct ResourceType {
  std::string name;
  Resource resource;
  std::shared_ptr<const Block> block;
};

struct StateResult {
  Value state;
  Diagnostics diags;
};

struct PlanResult {
  Value planned;
  std::vector<Path> requiresReplace;
  Diagnostics diags;
};

class ProviderCore {
 public:
  explicit ProviderCore(Provider provider, EnvLookup env = ProcessEnvironment());

  const Block& ProviderBlock() const { return *providerBlock_; }
  std::shared_ptr<const Block> ProviderBlockPtr() const { return providerBlock_; }
  const std::map<std::string, ResourceType>& Resources() const { return resources_; }
  const std::map<std::string, ResourceType>& DataSources() const { return dataSources_; }
  const ResourceType* FindResource(const std::string& name) const;
  const ResourceType* FindDataSource(const std::string& name) const;

  Diagnostics ValidateProviderConfig(const Value& config) const;
  Diagnostics Configure(const Value& config);
  // Resource and data source configurations alike.
  Diagnostics ValidateConfig(const ResourceType& type, const Value& config) const;
  StateResult UpgradeResourceState(const ResourceType& type, std::string_view json) const;
  StateResult ReadResource(const ResourceType& type, const Value& state);
  PlanResult PlanResourceChange(const ResourceType& type, const Value& prior, const Value& config);
  StateResult ApplyResourceChange(const ResourceType& type, const Value& prior, const Value& planned);
  StateResult ImportResourceState(const ResourceType& type, const std::string& id) const;
  StateResult ReadDataSource(const ResourceType& type, const Value& config);
  // The host's stop: every running wait ends, and later ones at once.
  void Stop();

 private:
  Context NewContext() const { return Context(stop_); }
  std::shared_ptr<const std::any> Meta() const;

  Provider provider_;
  EnvLookup env_;
  std::shared_ptr<const Block> providerBlock_;
  std::map<std::string, ResourceType> resources_;
  std::map<std::string, ResourceType> dataSources_;
  std::shared_ptr<StopSignal> stop_ = std::make_shared<StopSignal>();
  mutable std::mutex metaMu_;
  std::shared_ptr<const std::any> meta_ = std::make_shared<const std::any>();
};

}  // namespace tfplugin::internal
