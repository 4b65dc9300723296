#include "runtime/data/value_release.hpp"

#include <new>
#include <utility>

#include "runtime/data/list_value.hpp"
#include "runtime/data/optional_value.hpp"
#include "runtime/data/struct_value.hpp"

namespace plix::data {
namespace detail {
namespace {

// The queue of the destruction running on this thread, null when none runs.
thread_local std::vector<DataValuePtr>* pending = nullptr;

// Releasing such a value here cannot nest: it holds no values, or others
// hold it too (the last reference is not ours).
bool ReleasedAtOnce(const DataValuePtr& value) {
  if (value.use_count() > 1) return true;
  switch (value->Type()) {
    case DataType::Void:
    case DataType::Integer:
    case DataType::Double:
    case DataType::Boolean:
    case DataType::Blob:
    case DataType::String:
    case DataType::Secret: return true;
    default: return false;
  }
}

}  // namespace

ReleaseScope::ReleaseScope() noexcept : outermost_(pending == nullptr) {
  if (outermost_) pending = &queue_;
}

ReleaseScope::~ReleaseScope() {
  if (!outermost_) return;
  while (!queue_.empty()) {
    DataValuePtr last = std::move(queue_.back());
    queue_.pop_back();
    last.reset();  // a container's destructor hands its children to the queue
  }
  pending = nullptr;
}

void ReleaseScope::Take(DataValuePtr& child) noexcept {
  if (!child) return;
  if (ReleasedAtOnce(child)) {
    child.reset();
    return;
  }
  try {
    // On failure push_back leaves both the queue and the child as they were.
    pending->push_back(std::move(child));
  } catch (const std::bad_alloc&) {
    child.reset();
  }
}

void ReleaseIteratively(std::vector<DataValuePtr>& children) noexcept {
  ReleaseScope release;
  for (DataValuePtr& child : children) release.Take(child);
}

}  // namespace detail

ListValue::~ListValue() { detail::ReleaseIteratively(list_); }

OptionalValue::~OptionalValue() {
  detail::ReleaseScope release;
  release.Take(value_);
}

FieldedValue::~FieldedValue() {
  detail::ReleaseScope release;
  for (auto& [name, value] : fields_) release.Take(value);
}

}  // namespace plix::data
