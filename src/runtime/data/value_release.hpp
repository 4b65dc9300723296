// Destroying a tree of data values without one nested call per level: the
// destructor of a container hands its children to a queue of the thread,
// and the outermost destruction releases them one after the other. A reply
// nested a million levels deep is destroyed on a stack of constant depth.
#pragma once

#include <vector>

#include "runtime/data/data_value.hpp"

namespace plix::data::detail {

// Takes every non-null value of `children` (leaving them null) and releases
// them iteratively.
void ReleaseIteratively(std::vector<DataValuePtr>& children);

}  // namespace plix::data::detail
