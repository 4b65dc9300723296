#pragma once

// The runtime error: a catalogue key, the English text produced from it and
// the named arguments that filled its placeholders. Runtime failures are
// returned as these values (or lists of them), innermost first.

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace plix::l10n {

using ErrorArgs = std::map<std::string, std::string>;

class Error {
 public:
  Error(std::string id, std::string defaultMessage, ErrorArgs args)
      : id_(std::move(id)), defaultMessage_(std::move(defaultMessage)), args_(std::move(args)) {}

  // The catalogue key, such as "plix.data.validate.mismatch".
  const std::string& ID() const { return id_; }
  // The formatted English message.
  const std::string& Text() const { return defaultMessage_; }
  const ErrorArgs& Args() const { return args_; }

  bool operator==(const Error&) const = default;

 private:
  std::string id_;
  std::string defaultMessage_;
  ErrorArgs args_;
};

using ErrorList = std::vector<Error>;

}  // namespace plix::l10n
