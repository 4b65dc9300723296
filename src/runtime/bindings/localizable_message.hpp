/*
 * Declares the message records and, beside each, the kRecord table that ties wire names to native
 * members and binding types. A message holds arguments by name, and an argument can hold a nested
 * message with arguments of its own, so the two types refer to each other. The converters reach
 * the members through these tables, so a member left out of its table is not converted.
 */
#pragma once

// The localizable message records that standard errors carry, and their
// binding types.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/bindings/record.hpp"

namespace plix::bindings {

// How a date-time argument of a message is to be printed.
struct LocalizationParamDateTimeFormat : Enumeration<LocalizationParamDateTimeFormat> {
  using Enumeration::Enumeration;
  static constexpr std::string_view kName = "com.zandor.plix.std.localization_param.date_time_format";
  // The array size must match the number of texts. With 13 and only 12 texts the last entry would
  // be an empty view, and Contains("") would become true.
  static constexpr std::array<std::string_view, 12> kValues{
      "SHORT_DATE", "MED_DATE",  "LONG_DATE",       "FULL_DATE",     "SHORT_TIME",     "MED_TIME",
      "LONG_TIME",  "FULL_TIME", "SHORT_DATE_TIME", "MED_DATE_TIME", "LONG_DATE_TIME", "FULL_DATE_TIME"};
};

// Declared ahead because LocalizationParam points to it before it is defined.
struct NestedLocalizableMessage;

// One argument of a message; at most one of S, Dt, I, D and L is meant to be set.
struct LocalizationParam {
  std::optional<std::string> S;
  std::optional<DateTime> Dt;
  std::optional<std::int64_t> I;
  std::optional<double> D;
  // A shared_ptr can be declared on a type that is still incomplete here; std::optional would need
  // the full definition.
  std::shared_ptr<NestedLocalizableMessage> L;  // refers back through Params
  std::optional<LocalizationParamDateTimeFormat> Format;
  std::optional<std::int64_t> Precision;

  // The table has to follow the members, since a static member's initializer sees only the names
  // declared above it.
  static constexpr auto kRecord = Record<LocalizationParam>(
      "com.zandor.plix.std.localization_param", Field("s", "S", &LocalizationParam::S, type::Opt(type::String)),
      Field("dt", "Dt", &LocalizationParam::Dt, type::Opt(type::DateTime)),
      Field("i", "I", &LocalizationParam::I, type::Opt(type::Integer)),
      Field("d", "D", &LocalizationParam::D, type::Opt(type::Double)),
      Field("l", "L", &LocalizationParam::L, type::Opt(type::Ref<NestedLocalizableMessage>)),
      Field("format", "Format", &LocalizationParam::Format, type::Opt(type::Enum<LocalizationParamDateTimeFormat>)),
      Field("precision", "Precision", &LocalizationParam::Precision, type::Opt(type::Integer)));
};

struct NestedLocalizableMessage {
  std::string Id;
  // Held by value, which works because LocalizationParam is complete by now. A plain map cannot
  // tell an absent field from an empty one.
  std::map<std::string, LocalizationParam> Params;  // empty when absent

  static constexpr auto kRecord = Record<NestedLocalizableMessage>(
      "com.zandor.plix.std.nested_localizable_message", Field("id", "Id", &NestedLocalizableMessage::Id, type::String),
      Field("params", "Params", &NestedLocalizableMessage::Params,
            type::Opt(type::Map(type::String, type::Ref<LocalizationParam>))));
};

struct LocalizableMessage {
  std::string Id;
  std::string DefaultMessage;
  std::vector<std::string> Args;
  std::map<std::string, LocalizationParam> Params;  // empty when absent
  std::optional<std::string> Localized;

  static constexpr auto kRecord = Record<LocalizableMessage>(
      "com.zandor.plix.std.localizable_message", Field("id", "Id", &LocalizableMessage::Id, type::String),
      Field("default_message", "DefaultMessage", &LocalizableMessage::DefaultMessage, type::String),
      Field("args", "Args", &LocalizableMessage::Args, type::List(type::String)),
      Field("params", "Params", &LocalizableMessage::Params,
            type::Opt(type::Map(type::String, type::Ref<LocalizationParam>))),
      Field("localized", "Localized", &LocalizableMessage::Localized, type::Opt(type::String)));
};

// Built anew on each call.
StructTypePtr LocalizableMessageType();
StructTypePtr LocalizationParamType();
StructTypePtr NestedLocalizableMessageType();

}  // namespace plix::bindings
