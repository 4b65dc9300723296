#pragma once

// Writes a data value's JSON into one output buffer: every nested value,
// string and number is appended in place, with no text of its own that a
// parent would copy. Structures and error values become objects of their
// fields (members in ascending byte order of their names, names not
// written); missing values and unset optionals are left out of objects and
// dropped from arrays.

#include <expected>
#include <string>

#include "runtime/data/data_value.hpp"

namespace plix::cleanjson {

// Nothing, or the text of the failure that ended the writing (the buffer
// then holds a partial document).
using WriteResult = std::expected<void, std::string>;

// Whether values of the kind have a JSON form.
bool HasJsonForm(data::DataType type);

// Appends the value's JSON to out. A nested value without JSON form fails
// with the text of "plix.data.serializers.rest.datavalue.error"; a NaN or
// infinity with "json: unsupported value: <text>".
WriteResult AppendJson(std::string& out, const data::DataValue& value);

}  // namespace plix::cleanjson
