#pragma once

// What request serialization and response decoding fail with: a runtime
// error (a catalogue key with arguments) or a plain error whose text is
// fixed by the code that raises it.

#include <string>
#include <variant>

#include "runtime/l10n/error.hpp"
#include "runtime/l10n/plain_error.hpp"

namespace plix::rest {

using SerializationError = std::variant<l10n::Error, l10n::PlainError>;

inline const std::string& ErrorText(const SerializationError& error) {
  return std::visit([](const auto& e) -> const std::string& { return e.Text(); }, error);
}

}  // namespace plix::rest
