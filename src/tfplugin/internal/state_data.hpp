// The state accessor handed to handlers: reads see the current values (the
// planned ones while applying) with zero values for null and unknown parts,
// writes are converted to the attribute's type, and changes are measured
// against the prior state.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tfplugin/internal/block.hpp"
#include "tfplugin/resource_data.hpp"

namespace tfplugin::internal {

class StateData final : public ResourceData {
 public:
  StateData(std::shared_ptr<const Block> block, std::optional<ResourceTimeouts> timeouts, Value prior, Value current);

  Value Get(const std::string& key) const override;
  std::optional<Value> GetOk(const std::string& key) const override;
  Result Set(const std::string& key, Value value) override;
  std::string Id() const override;
  void SetId(std::string id) override;
  bool HasChange(const std::string& key) const override;
  std::pair<Value, Value> GetChange(const std::string& key) const override;
  std::chrono::milliseconds Timeout(TimeoutKind kind) const override;

  // The current values as an object of the block.
  Value Current() const { return Value::Object(current_); }
  // Whether the value at the key is wholly known (null is known).
  bool IsKnown(const std::string& key) const;
  // Whether the handler wrote the attribute (Set, or SetId for the id).
  bool Written(const std::string& attribute) const { return written_.contains(attribute); }

 private:
  // The attribute value at a dotted key ("rule.0.port") among the
  // attributes given, zero-filled; null when the key names nothing.
  Value Lookup(const ValueMap& attributes, const std::string& key) const;
  // The value at a dotted key as it stands, null and unknown parts kept;
  // nullopt when the key names nothing.
  std::optional<Value> Raw(const std::string& key) const;

  std::shared_ptr<const Block> block_;
  std::optional<ResourceTimeouts> timeouts_;
  Value prior_;
  ValueMap current_;
  std::set<std::string> written_;
};

// What a diff customiser sees: the planned values against the prior ones.
class PlannedDiff final : public ResourceDiff {
 public:
  PlannedDiff(std::shared_ptr<const Block> block, Value prior, Value planned)
      : isNew_(prior.IsNull()), data_(std::move(block), std::nullopt, std::move(prior), std::move(planned)) {}
  Value Get(const std::string& key) const override { return data_.Get(key); }
  std::optional<Value> GetOk(const std::string& key) const override { return data_.GetOk(key); }
  bool IsKnown(const std::string& key) const override { return data_.IsKnown(key); }
  bool HasChange(const std::string& key) const override { return data_.HasChange(key); }
  bool IsNewResource() const override { return isNew_; }
  std::pair<Value, Value> GetChange(const std::string& key) const override { return data_.GetChange(key); }

 private:
  bool isNew_;
  StateData data_;
};

}  // namespace tfplugin::internal
