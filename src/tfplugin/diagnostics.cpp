#include "tfplugin/diagnostics.hpp"

#include <algorithm>

namespace tfplugin {

bool HasError(const Diagnostics& diags) {
  return std::any_of(diags.begin(), diags.end(),
                     [](const Diagnostic& d) { return d.severity == Diagnostic::Severity::Error; });
}

}  // namespace tfplugin
