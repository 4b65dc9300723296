#pragma once

// What every typed standard error record shares: its members, its error
// text (the identifier, never the message) and its record table.
//
//   struct Unauthenticated final : StandardErrorRecord<Unauthenticated> {
//     static constexpr std::string_view kIdentifier = "com.zandor.plix.std.errors.unauthenticated";
//     std::optional<std::string> Challenge;
//     static constexpr auto kRecord = StandardErrorTable<Unauthenticated>(kIdentifier, <Challenge's field>);
//   };

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/plix/std/error_type.hpp"
#include "lib/plix/std/localizable_message.hpp"
#include "runtime/bindings/record.hpp"
#include "runtime/data/struct_value.hpp"

namespace plix::stderrors {

// The converter mode of the "data" field's has-fields-of validator.
inline constexpr std::string_view kStandardErrorDataMode = "JSONRPC";

class StandardError {
 public:
  virtual ~StandardError() = default;

  // The standard error identifier, such as "com.zandor.plix.std.errors.not_found".
  virtual std::string_view Identifier() const = 0;
  // The error text: the identifier itself; the detail is in Messages and Data.
  std::string Text() const { return std::string(Identifier()); }

  std::vector<LocalizableMessage> Messages;
  std::shared_ptr<data::StructValue> Data;  // any structure, as it came
  std::optional<plix::stderrors::ErrorType> ErrorType;
};

// A string literal as a template argument.
template <std::size_t N>
struct IdentifierText {
  constexpr IdentifierText(const char (&literal)[N]) {  // NOLINT: converts literals
    for (std::size_t i = 0; i < N; ++i) text[i] = literal[i];
  }
  char text[N];
};

template <class Self>
class StandardErrorRecord : public StandardError {
 public:
  std::string_view Identifier() const override { return Self::kIdentifier; }
};

// The record table of a standard error: "messages", "data" and
// "error_type", then the record's own fields.
template <class Self, class... Extra>
constexpr auto StandardErrorTable(std::string_view identifier, Extra... extra) {
  namespace type = bindings::type;
  return bindings::ErrorRecord<Self>(
      identifier,
      bindings::Field("messages", "Messages", &StandardError::Messages, type::List(type::Ref<LocalizableMessage>)),
      bindings::Field("data", "Data", &StandardError::Data, type::Opt(type::DynamicStruct<>(kStandardErrorDataMode))),
      bindings::Field("error_type", "ErrorType", &StandardError::ErrorType,
                      type::Opt(type::Enum<plix::stderrors::ErrorType>)),
      extra...);
}

}  // namespace plix::stderrors
