#pragma once

// What a standard error says beyond its identifier, for the text a user
// reads: the default texts of its messages (the runtime's words) and the
// "error_messages" of a failure reply's body (the service's words), each a
// printable excerpt, at most a few of them.

#include <cstddef>
#include <memory>
#include <string>

#include "lib/plix/std/errors/standard_error.hpp"

namespace plix::data {
class ErrorValue;
}

namespace plix::stderrors {

// A standard error value that no typed record of a client stands for, read
// as far as the detail needs: its name, its messages' ids and texts, and
// its "data" when that is a structure.
class UntypedStandardError final : public StandardError {
 public:
  explicit UntypedStandardError(const data::ErrorValue& value);
  std::string_view Identifier() const override { return identifier_; }

 private:
  std::string identifier_;
};

// The texts kept of one error, and the bytes kept of each.
inline constexpr std::size_t kMaxDetailTexts = 4;
inline constexpr std::size_t kMaxDetailTextBytes = 300;

// "text; text; ... (2 more)", or empty when the error says nothing more.
// A message whose text an earlier one already holds is left out.
std::string Detail(const StandardError& error);

// The identifier, followed by the detail in brackets when there is one:
// "com.zandor.plix.std.errors.invalid_request [sddc_config.num_hosts must be from 1 to 16]".
std::string TextWithDetail(const StandardError& error);

}  // namespace plix::stderrors
