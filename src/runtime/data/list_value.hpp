#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "runtime/data/data_value.hpp"

namespace plix::data {

// An ordered sequence of values (null elements allowed).
class ListValue final : public DataValue {
 public:
  static constexpr DataType kType = DataType::List;
  ListValue() = default;
  ~ListValue() override;  // iterative: see value_release.hpp
  DataType Type() const override { return kType; }

  void Add(DataValuePtr value) { list_.push_back(std::move(value)); }
  // The caller guarantees 0 <= index < size.
  const DataValuePtr& Get(std::size_t index) const { return list_[index]; }
  bool IsEmpty() const { return list_.empty(); }
  std::size_t Size() const { return list_.size(); }
  const std::vector<DataValuePtr>& List() const { return list_; }

 private:
  std::vector<DataValuePtr> list_;
};

// An empty list.
std::shared_ptr<ListValue> NewListValue();

}  // namespace plix::data
