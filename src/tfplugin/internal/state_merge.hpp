// Turning what a handler wrote into the state the host accepts.
#pragma once

#include <functional>
#include <string>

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

// After a read: a top-level attribute with a fixed default that is still
// null takes its default, so an imported object, whose read fills only what
// the service reports, plans like the configuration that made it. A value
// the read wrote always wins.
Value WithFixedDefaults(const Block& block, const Value& state);

// After a failed update: the attributes the handler wrote as a read would
// leave them (NormalizeRead, WithFixedDefaults), the id as it stands, the timeouts as planned, every other attribute as
// it was before the update.
Value KeepPriorUnwritten(const Block& block, const Value& prior, const Value& planned, const Value& written,
                         const std::function<bool(const std::string&)>& wasWritten);

}  // namespace tfplugin::internal
