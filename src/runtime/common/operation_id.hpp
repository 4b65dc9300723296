#pragma once

// Operation ids: random version-4 UUIDs that tag each call.

#include <string>

#include "runtime/core/application_context.hpp"

namespace plix::common {

// 36 characters: lower-case hex in groups of 8-4-4-4-12, version 4, RFC 4122
// variant. A failing random source is logged and tried again.
std::string NewOpId();

// A new application context holding only "opId" = NewOpId().
core::ApplicationContextPtr NewDefaultApplicationContext();

// Sets "opId" when the context has none; an existing one is kept.
void InsertOperationId(core::ApplicationContext& applicationContext);

}  // namespace plix::common
