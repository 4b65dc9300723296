#pragma once

// The native form of a date-time: a point in time together with the UTC
// offset it is held in, and its two wire texts.
//
// REST mode writes RFC 3339 to whole seconds and keeps the offset
// ("2019-07-04T12:30:00+02:00"); JSON-RPC mode writes the calendar fields as
// held, with three digits of milliseconds and the letter Z
// ("2019-07-04T12:30:00.250Z") and reads that text back as UTC.

#include <chrono>
#include <expected>
#include <string>
#include <string_view>

namespace plix::bindings {

struct DateTime {
  static constexpr std::string_view kNativeTypeName = "DateTime";

  std::chrono::sys_time<std::chrono::nanoseconds> instant{};  // the point in time
  std::chrono::minutes offset{0};                               // east of UTC

  static DateTime Utc(std::chrono::sys_time<std::chrono::nanoseconds> instant) { return {instant, {}}; }

  // The calendar fields as held: the instant shifted by the offset.
  std::chrono::local_time<std::chrono::nanoseconds> Local() const {
    return std::chrono::local_time<std::chrono::nanoseconds>(instant.time_since_epoch() + offset);
  }

  bool operator==(const DateTime&) const = default;
};

// The pattern named in JSON-RPC date-time errors.
inline constexpr std::string_view kJsonRpcDateTimePattern = "YYYY-MM-DDThh:mm:ss.sssZ";
inline constexpr std::string_view kRestDateTimePattern = "RFC3339";

std::string FormatRestDateTime(const DateTime& value);
std::string FormatJsonRpcDateTime(const DateTime& value);

// Parse failures give the parser's message.
std::expected<DateTime, std::string> ParseRestDateTime(std::string_view text);
std::expected<DateTime, std::string> ParseJsonRpcDateTime(std::string_view text);

}  // namespace plix::bindings
