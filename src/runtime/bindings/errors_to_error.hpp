#pragma once

// One error for a caller that reports a single error: each error's text
// after one blank, in list order (so the text begins with a blank).

#include <span>

#include "runtime/l10n/error.hpp"
#include "runtime/l10n/plain_error.hpp"

namespace plix::bindings {

l10n::PlainError PLIXerrorsToError(std::span<const l10n::Error> errors);

}  // namespace plix::bindings
