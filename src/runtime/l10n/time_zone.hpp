#pragma once

// A named time zone for formatting date-times, without a compiled time-zone
// library: the zone's current rule is the POSIX TZ string at the end of its
// zoneinfo file (TZif version 2 and later), e.g. "EST5EDT,M3.2.0,M11.1.0".
// Times from before the zone's last rule change are shown under today's
// rule.

#include <chrono>
#include <expected>
#include <string>
#include <string_view>

namespace plix::l10n {

// The offset from UTC and the abbreviation in force at one instant.
struct ZoneOffset {
  std::chrono::seconds offset{0};
  std::string abbreviation;
};

// A POSIX TZ rule: a standard time and, optionally, a daylight-saving time
// with the dates it starts and ends each year.
class PosixZoneRule {
 public:
  // "CET-1CEST,M3.5.0,M10.5.0/3", "JST-9", "<+0330>-3:30"; an error text
  // for anything else.
  static std::expected<PosixZoneRule, std::string> Parse(std::string_view text);

  ZoneOffset At(std::chrono::sys_seconds instant) const;

  // A day of the year as a rule names it (Jn, n or Mm.w.d) and the local
  // time of day of the change.
  struct Change {
    enum class Kind { kJulianNoLeap, kZeroBasedDay, kMonthWeekDay } kind = Kind::kMonthWeekDay;
    int day = 0;    // Jn: 1..365; n: 0..365; Mm.w.d: the weekday 0..6
    int week = 0;   // Mm.w.d: 1..5 (5: the last)
    int month = 0;  // Mm.w.d: 1..12
    std::chrono::seconds time{2 * 3600};
  };

 private:
  std::chrono::sys_seconds ChangeInstant(const Change& change, int year, std::chrono::seconds offset) const;

  std::string standardName_;
  std::chrono::seconds standardOffset_{0};  // east of UTC is positive
  std::string daylightName_;                // empty: no daylight-saving time
  std::chrono::seconds daylightOffset_{0};
  Change start_;
  Change end_;
};

class TimeZone {
 public:
  // The zone of an IANA name ("Europe/Berlin") from the zoneinfo directory
  // ($TZDIR, else /usr/share/zoneinfo); an error text when the name is not
  // a zone name or the file has no rule.
  static std::expected<TimeZone, std::string> Load(std::string_view name);
  // A zone of the given name and rule (no file read).
  static std::expected<TimeZone, std::string> FromRule(std::string_view name, std::string_view rule);

  const std::string& Name() const { return name_; }
  ZoneOffset At(std::chrono::sys_seconds instant) const { return rule_.At(instant); }

 private:
  TimeZone(std::string name, PosixZoneRule rule) : name_(std::move(name)), rule_(std::move(rule)) {}

  std::string name_;
  PosixZoneRule rule_;
};

}  // namespace plix::l10n
