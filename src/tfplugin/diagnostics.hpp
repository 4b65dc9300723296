// Errors and warnings as the host shows them to the user, and the result
// every handler and every fallible SDK operation returns.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tfplugin {

struct Diagnostic {
  enum class Severity { Error, Warning };
  Severity severity = Severity::Error;
  std::string summary;
  std::string detail;
  // Path of the attribute the diagnostic is about (attribute names and, for
  // list elements, decimal indexes); empty when it is about no attribute.
  std::vector<std::string> attributePath;
};

using Diagnostics = std::vector<Diagnostic>;

bool HasError(const Diagnostics& diags);

// A failure with one fixed text, where no diagnostics are needed (the
// configure function's failure, a missing configuration).
struct Error {
  std::string message;
};

// Success, or the diagnostics that say why not. Like std::expected it is
// true on success; warnings alone do not make it a failure. Discarding one
// is a compile error, so a failed write cannot go unnoticed:
//
//   if (auto r = d.Set("name", record.Name); !r) return r;
class [[nodiscard]] Result {
 public:
  Result() = default;  // success
  // An Error is the failure whose summary is its text.
  Result(const Error& error);  // NOLINT: implicit on purpose

  explicit operator bool() const { return !HasError(diags_); }
  bool ok() const { return !HasError(diags_); }

  const Diagnostics& diagnostics() const& { return diags_; }
  Diagnostics diagnostics() && { return std::move(diags_); }

  // The summary of the first error (followed by ": " and its detail when it
  // has one); empty on success. What a wait keeps as "the last error".
  std::string Message() const;

  Result& Add(Diagnostic diag);
  // Appends every diagnostic of `other`.
  Result& Append(Result other);

 private:
  Diagnostics diags_;
};

inline Result Ok() { return Result(); }
Result Fail(std::string summary, std::string detail = {});
// A failure about one attribute, e.g. FailAt({"num_host"}, "...").
Result FailAt(std::vector<std::string> attributePath, std::string summary, std::string detail = {});
// Success that carries a warning for the user.
Result Warning(std::string summary, std::string detail = {});
// A warning about one attribute.
Result WarningAt(std::vector<std::string> attributePath, std::string summary, std::string detail = {});

}  // namespace tfplugin
