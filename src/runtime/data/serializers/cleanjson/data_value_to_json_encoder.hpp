#pragma once

// Writes any data value as compact JSON without type tags.

#include <expected>
#include <string>

#include "runtime/data/data_value.hpp"
#include "runtime/l10n/error.hpp"

namespace plix::cleanjson {

class DataValueToJsonEncoder {
 public:
  // A value of a kind without JSON form (a null one included) fails with
  // "plix.data.serializers.rest.datavalue.error" (type); any failure below
  // it, a NaN or infinity among them, with
  // "plix.data.serializers.json.marshall.error" (errorMessage).
  std::expected<std::string, l10n::Error> Encode(const data::DataValuePtr& value) const;
};

}  // namespace plix::cleanjson
