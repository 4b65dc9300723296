/*
 * Folds a list of errors into one plain error; an empty list gives an empty text.
 */
#include "runtime/bindings/errors_to_error.hpp"

namespace plix::bindings {

l10n::PlainError PLIXerrorsToError(std::span<const l10n::Error> errors) {
  std::string text;
  for (const l10n::Error& error : errors) {
    text += ' ';
    text += error.Text();
  }
  return l10n::PlainError(std::move(text));
}

}  // namespace plix::bindings
