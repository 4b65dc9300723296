// In-memory stand-ins for the SDK's state accessor and planned diff, so the
// provider's handlers and checks run without a host.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "tfplugin/resource_data.hpp"

namespace qel::testing {

class FakeResourceData : public tfplugin::ResourceData {
 public:
  explicit FakeResourceData(std::map<std::string, tfplugin::Value> values = {}) : values_(std::move(values)) {}

  tfplugin::Value Get(const std::string& key) const override {
    const auto it = values_.find(key);
    return it == values_.end() ? tfplugin::Value() : it->second;
  }
  tfplugin::Status Set(const std::string& key, tfplugin::Value value) override {
    values_[key] = std::move(value);
    return tfplugin::Ok();
  }
  std::string Id() const override { return id_; }
  void SetId(std::string id) override { id_ = std::move(id); }
  bool HasChange(const std::string&) const override { return false; }
  std::pair<tfplugin::Value, tfplugin::Value> GetChange(const std::string& key) const override {
    return {Get(key), Get(key)};
  }
  std::chrono::milliseconds Timeout(tfplugin::TimeoutKind) const override { return std::chrono::minutes(20); }

 private:
  std::map<std::string, tfplugin::Value> values_;
  std::string id_;
};

// Planned values; like the SDK's, an unknown value reads as the zero value.
class FakeResourceDiff : public tfplugin::ResourceDiff {
 public:
  explicit FakeResourceDiff(std::map<std::string, tfplugin::Value> planned) : planned_(std::move(planned)) {}

  tfplugin::Value Get(const std::string& key) const override {
    const auto it = planned_.find(key);
    if (it == planned_.end() || it->second.IsUnknown()) return tfplugin::Value();
    return it->second;
  }
  bool HasChange(const std::string& key) const override { return planned_.contains(key); }

 private:
  std::map<std::string, tfplugin::Value> planned_;
};

}  // namespace qel::testing
