// Errors and warnings as the host shows them to the user.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tfplugin {

struct Diagnostic {
  enum class Severity { Error, Warning };
  Severity severity = Severity::Error;
  std::string summary;
  std::string detail;
  // Path of the attribute the diagnostic is about (attribute names and, for
  // list elements, decimal indexes); empty when it is about no attribute.
  std::vector<std::string> attribute_path;
};

using Diagnostics = std::vector<Diagnostic>;

// A handler's failure: its text becomes the summary of an error diagnostic.
struct Error {
  std::string message;
};

// What handlers return: nothing on success, else the error.
using Status = std::optional<Error>;

inline Status Ok() { return std::nullopt; }
inline Status Fail(std::string message) { return Error{std::move(message)}; }

bool HasError(const Diagnostics& diags);

}  // namespace tfplugin
