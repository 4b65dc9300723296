#include "runtime/data/value_release.hpp"

#include <utility>

#include "runtime/data/list_value.hpp"
#include "runtime/data/optional_value.hpp"
#include "runtime/data/struct_value.hpp"

namespace plix::data {
namespace detail {
namespace {

// The queue of the destruction running on this thread, null when none runs.
thread_local std::vector<DataValuePtr>* pending = nullptr;

}  // namespace

void ReleaseIteratively(std::vector<DataValuePtr>& children) {
  if (pending != nullptr) {
    // Inside a destruction: its loop below releases these.
    for (DataValuePtr& child : children) {
      if (child) pending->push_back(std::move(child));
    }
    return;
  }
  std::vector<DataValuePtr> queue;
  for (DataValuePtr& child : children) {
    if (child) queue.push_back(std::move(child));
  }
  pending = &queue;
  while (!queue.empty()) {
    DataValuePtr last = std::move(queue.back());
    queue.pop_back();
    last.reset();  // a container's destructor appends its children to `queue`
  }
  pending = nullptr;
}

}  // namespace detail

ListValue::~ListValue() { detail::ReleaseIteratively(list_); }

OptionalValue::~OptionalValue() {
  std::vector<DataValuePtr> child;
  child.push_back(std::move(value_));
  detail::ReleaseIteratively(child);
}

FieldedValue::~FieldedValue() {
  std::vector<DataValuePtr> children;
  children.reserve(fields_.size());
  for (auto& [name, value] : fields_) children.push_back(std::move(value));
  detail::ReleaseIteratively(children);
}

}  // namespace plix::data
