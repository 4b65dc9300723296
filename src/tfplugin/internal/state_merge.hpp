// Turning what a handler wrote into the state the host accepts.
#pragma once

#include "tfplugin/internal/block.hpp"
#include "tfplugin/value.hpp"

namespace tfplugin::internal {

// After an apply or a data source read: every known planned value stays as
// planned (the host rejects an apply that changes one), unknown ones take
// what the handler wrote, and anything still unknown becomes null.
Value MergeApplied(const Block& block, const Value& planned, const Value& written);

// After a read: a zero value written into an attribute that was null, and
// that the host insists stays null unless configured, is kept null; so
// reading "" from a service does not show up as a change from null.
Value NormalizeRead(const Block& block, const Value& prior, const Value& written);

}  // namespace tfplugin::internal
