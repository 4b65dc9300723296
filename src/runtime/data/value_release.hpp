// Destroying a tree of data values without one nested call per level: the
// destructor of a container hands its children to a queue of the thread,
// and the outermost destruction releases them one after the other. A reply
// nested a million levels deep is destroyed on a stack of constant depth.
//
// Releasing never throws and never needs memory it cannot do without:
// when the queue cannot grow (memory is short), a child is released on the
// spot instead, which nests one call per level of what is below it; the
// decoder bounds how deep a reply can be (kMaxJsonNesting).
#pragma once

#include <vector>

#include "runtime/data/data_value.hpp"

namespace plix::data::detail {

// The release of one container's children. The outermost one on a thread
// owns the queue and empties it when it ends.
class ReleaseScope {
 public:
  ReleaseScope() noexcept;
  ~ReleaseScope();
  ReleaseScope(const ReleaseScope&) = delete;
  ReleaseScope& operator=(const ReleaseScope&) = delete;

  // Takes the value (leaving it null) to be released.
  void Take(DataValuePtr& child) noexcept;

 private:
  std::vector<DataValuePtr> queue_;  // used when this scope is the outermost
  bool outermost_;
};

// Takes every non-null value of `children` (leaving them null) and releases
// them iteratively.
void ReleaseIteratively(std::vector<DataValuePtr>& children) noexcept;

}  // namespace plix::data::detail
