/*
 * Builds results from diagnostics and reads them back; failure is never stored as a flag but
 * worked out from whether an Error entry is present.
 */
#include "tfplugin/diagnostics.hpp"

#include <algorithm>

namespace tfplugin {

bool HasError(const Diagnostics& diags) {
  return std::any_of(diags.begin(), diags.end(),
                     [](const Diagnostic& d) { return d.severity == Diagnostic::Severity::Error; });
}

// Severity is left to its default, Error; were that default changed, this would turn into a
// success.
Result::Result(const Error& error) { diags_.push_back(Diagnostic{.summary = error.message}); }

std::string Result::Message() const {
  for (const auto& d : diags_) {
    // Warnings may precede the error, so they are skipped: a warning followed by error "Read" with
    // detail "timeout" gives "Read: timeout".
    if (d.severity != Diagnostic::Severity::Error) continue;
    return d.detail.empty() ? d.summary : d.summary + ": " + d.detail;
  }
  return {};
}

Result& Result::Add(Diagnostic diag) {
  diags_.push_back(std::move(diag));
  return *this;
}

Result& Result::Append(Result other) {
  // other is taken by value, so its entries can be moved out; they keep their order after the
  // existing ones.
  for (auto& d : other.diags_) diags_.push_back(std::move(d));
  return *this;
}

Result Fail(std::string summary, std::string detail) { return FailAt({}, std::move(summary), std::move(detail)); }

Result FailAt(std::vector<std::string> attributePath, std::string summary, std::string detail) {
  Result r;
  r.Add(Diagnostic{.severity = Diagnostic::Severity::Error,
                   .summary = std::move(summary),
                   .detail = std::move(detail),
                   .attributePath = std::move(attributePath)});
  return r;
}

Result Warning(std::string summary, std::string detail) { return WarningAt({}, std::move(summary), std::move(detail)); }

Result WarningAt(std::vector<std::string> attributePath, std::string summary, std::string detail) {
  Result r;
  r.Add(Diagnostic{.severity = Diagnostic::Severity::Warning,
                   .summary = std::move(summary),
                   .detail = std::move(detail),
                   .attributePath = std::move(attributePath)});
  return r;
}

}  // namespace tfplugin
