#pragma once

// Finding an operation input's field by a name that may be a dotted path
// into nested structures ("sddc_config.name").

#include <expected>
#include <string>

#include "runtime/data/data_value.hpp"
#include "runtime/data/serializers/rest/serialization_error.hpp"
#include "runtime/data/struct_value.hpp"
#include "runtime/protocol/operation_rest_metadata.hpp"

namespace plix::rest {

// One segment: the input's field ("plix.data.structure.getfield.unknown
// <name>" when absent). Several: the first segment's binding type comes
// from the metadata's fields; the lookup descends through structure fields
// (typed by structure or reference types) and set optionals holding
// structures (typed by optionals of a structure or of a reference to one).
// An unset optional on the way is the result itself, so the parameter is
// not sent. Any other combination fails with
// "plix.data.serializers.rest.nested.invalid.args" (param = the whole name).
std::expected<data::DataValuePtr, SerializationError> LookupField(const data::StructValue& input,
                                                                  const std::string& name,
                                                                  const protocol::OperationRestMetadata& metadata);

}  // namespace plix::rest
