#pragma once

// The text a value has as a path, query or header parameter.

#include <expected>
#include <string>

#include "runtime/data/data_value.hpp"
#include "runtime/l10n/error.hpp"

namespace plix::rest {

// Booleans "true"/"false", integers in decimal, doubles as the JSON encoder
// writes them (2.5, 5.0), strings and secrets as themselves, blobs as
// Base64, a list as its whole JSON text; an optional as its value's text,
// the empty text (parameter left out) when unset or missing. Strings, blobs
// and secrets go through the JSON codec and back, so invalid UTF-8 comes out
// as U+FFFD. Other kinds fail with
// "plix.data.serializers.rest.unsupported_data_value" (type = the kind's name).
std::expected<std::string, l10n::Error> ParameterText(const data::DataValuePtr& value);

}  // namespace plix::rest
