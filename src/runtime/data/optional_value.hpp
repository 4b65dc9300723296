#pragma once

#include <expected>
#include <memory>
#include <string>

#include "runtime/data/data_value.hpp"
#include "runtime/l10n/plain_error.hpp"

namespace plix::data {

class StructValue;

// A value that may be unset (holds null).
class OptionalValue final : public DataValue {
 public:
  static constexpr DataType kType = DataType::Optional;
  explicit OptionalValue(DataValuePtr value) : value_(std::move(value)) {}
  ~OptionalValue() override;  // iterative: see value_release.hpp
  DataType Type() const override { return kType; }

  bool IsSet() const { return value_ != nullptr; }
  const DataValuePtr& Value() const { return value_; }
  // The text of a set string value; "plix.data.optional.getvalue.mismatch"
  // for another kind, "plix.data.optional.getvalue.unset" when unset.
  std::expected<std::string, l10n::PlainError> String() const;
  // The same for a structure value.
  std::expected<std::shared_ptr<StructValue>, l10n::PlainError> Struct() const;

 private:
  DataValuePtr value_;
};

// An unset optional when value is null.
std::shared_ptr<OptionalValue> NewOptionalValue(DataValuePtr value = nullptr);

}  // namespace plix::data
