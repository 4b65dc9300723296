// Reads an object's attributes in the order of its block. An object built
// for a block holds its attributes in that same order (both are ordered by
// name), so each one asked for in turn is the entry after the last one
// found, and is taken without a search; an attribute asked for out of
// turn, or an entry the block lacks, costs one search.
#pragma once

#include <iterator>
#include <string>

#include "tfplugin/value.hpp"

namespace tfplugin::internal {

class AttributeCursor {
 public:
  // `object` must outlive the cursor; anything but an object or a map
  // reads as one without entries, as Value::Get does.
  explicit AttributeCursor(const Value& object) : entries_(object.AsMap()), next_(entries_.begin()) {}

  // The attribute's value, null when the object has none.
  const Value& At(const std::string& name) {
    auto it = next_ != entries_.end() && next_->first == name ? next_ : entries_.find(name);
    if (it == entries_.end()) return Null();
    next_ = std::next(it);
    return it->second;
  }

 private:
  static const Value& Null() {
    static const Value null;
    return null;
  }

  const ValueMap& entries_;
  ValueMap::const_iterator next_;
};

}  // namespace tfplugin::internal
