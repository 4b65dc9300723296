#pragma once

// Creating runtime errors. Each one is produced with the default runtime
// formatter (English catalogue, UTC, precision 2) and its text is written to
// the runtime log at the moment it is created.

#include <string>

#include "runtime/l10n/error.hpp"

namespace plix::l10n {

class MessageFormatter;

Error NewRuntimeError(const std::string& key, const ErrorArgs& args = {});
Error NewRuntimeErrorNoParam(const std::string& key);

// The formatter behind runtime errors: built once, on first use, from the
// runtime's English catalogue, and shared read-only afterwards.
const MessageFormatter& DefaultRuntimeFormatter();

}  // namespace plix::l10n
