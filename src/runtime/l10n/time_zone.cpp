/*
 * Finds the UTC offset and abbreviation of a time zone at a given instant from a POSIX TZ rule.
 * Load checks the zone name, reads the zoneinfo file and passes the rule in its last line to
 * FromRule, which has Parse read it through RuleReader. At then works out the two clock changes of
 * the year in question and sees on which side the instant falls. The file's table of single
 * transitions is not used, so the one rule covers past instants too. Bad names, files and rules
 * come back as error texts in std::expected.
 */
#include "runtime/l10n/time_zone.hpp"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

namespace plix::l10n {
namespace {

using std::chrono::seconds;

// Reads one POSIX TZ string left to right.
class RuleReader {
 public:
  // Keeps a view, so the text must outlive the reader. A read that fails may already have moved
  // the position, which is why callers give up at the first failure instead of trying another
  // form.
  explicit RuleReader(std::string_view text) : text_(text) {}

  bool AtEnd() const { return at_ == text_.size(); }
  bool Take(char c) {
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  // The '\0' at the end is neither a digit nor a comma, so callers can test the result without
  // checking for the end first.
  char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }

  // "EST" (three or more letters) or "<+0330>" (quoted, signs and digits
  // allowed).
  std::optional<std::string> Name() {
    std::string name;
    if (Take('<')) {
      while (at_ < text_.size() && text_[at_] != '>') name += text_[at_++];
      // The brackets are dropped and do not count towards the length: "<+0330>" gives "+0330".
      // Without them the sign would end the name and begin the offset.
      if (!Take('>') || name.size() < 3) return std::nullopt;
      return name;
    }
    while (at_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[at_]))) name += text_[at_++];
    if (name.size() < 3) return std::nullopt;
    return name;
  }

  // Reads at most maxDigits digits and leaves the rest in place: "1234" with a limit of 3 gives
  // 123, and the "4" then has to fit whatever the caller expects next. The limits of 1 to 3 used
  // here keep the value far from overflowing. No digit at all is a failure, not zero.
  std::optional<int> Number(int maxDigits) {
    int value = 0;
    int digits = 0;
    while (digits < maxDigits && std::isdigit(static_cast<unsigned char>(Peek()))) {
      value = value * 10 + (text_[at_++] - '0');
      ++digits;
    }
    if (digits == 0) return std::nullopt;
    return value;
  }

  // [+|-]hh[:mm[:ss]], hours up to 167 (the TZif extension of POSIX).
  std::optional<seconds> Duration() {
    int sign = 1;
    if (Take('-')) {
      sign = -1;
    } else {
      Take('+');
    }
    const auto hours = Number(3);
    if (!hours || *hours > 167) return std::nullopt;
    int total = *hours * 3600;
    // The first round reads minutes, the second seconds, so seconds cannot appear without minutes.
    // A missing ':' ends the duration, but a ':' without a number after it is an error.
    for (int unit : {60, 1}) {
      if (!Take(':')) break;
      const auto part = Number(2);
      if (!part || *part > 59) return std::nullopt;
      total += *part * unit;
    }
    // The sign covers the whole duration, not just the hours: "-3:30" is -(10800 + 1800) = -12600
    // seconds.
    return seconds(sign * total);
  }

  // Reads one change date, "Mm.w.d", "Jn" or plain "n", with an optional "/time". "M3.2.0/2" is
  // the second Sunday of March at 02:00. Without "/time" the change keeps the default time of its
  // type. As the time is a Duration, it may be negative or exceed a day: "/-1" means 23:00 on the
  // day before.
  std::optional<PosixZoneRule::Change> Change() {
    using Kind = PosixZoneRule::Change::Kind;
    PosixZoneRule::Change change;
    if (Take('M')) {
      const auto month = Number(2);
      if (!month || *month < 1 || *month > 12 || !Take('.')) return std::nullopt;
      const auto week = Number(1);
      if (!week || *week < 1 || *week > 5 || !Take('.')) return std::nullopt;
      const auto day = Number(1);
      if (!day || *day > 6) return std::nullopt;
      // The initialiser runs day, week, month, the reverse of the order in the text.
      change = {Kind::kMonthWeekDay, *day, *week, *month};
    } else if (Take('J')) {
      const auto day = Number(3);
      if (!day || *day < 1 || *day > 365) return std::nullopt;
      change = {Kind::kJulianNoLeap, *day};
    } else {
      const auto day = Number(3);
      if (!day || *day > 365) return std::nullopt;
      // Zero-based days count 29 February, so 365 is accepted here: it is 31 December of a leap
      // year. The "J" form leaves that day out and ends at 365 counted from one.
      change = {Kind::kZeroBasedDay, *day};
    }
    if (Take('/')) {
      const auto time = Duration();
      if (!time) return std::nullopt;
      change.time = *time;
    }
    return change;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// A zone name as the zoneinfo directory holds it: path components of
// letters, digits, '_', '-' and '+', none of them "." or "..", so that the
// name cannot lead out of the directory.
bool IsZoneName(std::string_view name) {
  if (name.empty() || name.size() > 255) return false;
  std::size_t start = 0;
  // Running up to and including the size makes a trailing slash produce one more, empty component:
  // "Europe/" gives "Europe" and then "", which is refused. A leading slash fails the same way, so
  // absolute paths are ruled out.
  while (start <= name.size()) {
    const std::size_t slash = std::min(name.find('/', start), name.size());
    const std::string_view part = name.substr(start, slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    for (char c : part) {
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '+' && c != '.') return false;
    }
    start = slash + 1;
  }
  return true;
}

// The POSIX TZ string of a TZif file: its last line, after the data of a
// version 2 or later file.
std::expected<std::string, std::string> FooterOf(const std::string& data) {
  // A TZif header is 44 bytes long; checking the size first also keeps the index and the
  // subtractions below within range.
  if (data.size() < 44 || data.compare(0, 4, "TZif") != 0) return std::unexpected("not a zoneinfo file");
  // The fifth byte is the version, a digit character from version 2 on and a zero byte in version
  // 1.
  if (data[4] < '2') return std::unexpected("a version 1 zoneinfo file, which holds no rule");
  if (data.back() != '\n') return std::unexpected("no rule at the end of the zoneinfo file");
  // The search starts just before the final newline, so it finds the one that opens the last line.
  // For data ending in "\nEST5\n" the text between the two is "EST5"; two newlines in a row give
  // the empty rule refused below.
  const std::size_t open = data.rfind('\n', data.size() - 2);
  if (open == std::string::npos) return std::unexpected("no rule at the end of the zoneinfo file");
  std::string footer = data.substr(open + 1, data.size() - open - 2);
  if (footer.empty()) return std::unexpected("the zoneinfo file has an empty rule");
  return footer;
}

}  // namespace

// Reads standard name and offset, then optionally a daylight name, its offset and the two change
// dates. "CET-1CEST,M3.5.0,M10.5.0/3" gives CET at +3600 seconds and CEST at +7200, from the last
// Sunday of March to the last Sunday of October. Text left over after a complete rule makes the
// whole rule invalid.
std::expected<PosixZoneRule, std::string> PosixZoneRule::Parse(std::string_view text) {
  const auto fail = [&] { return std::unexpected("\"" + std::string(text) + "\" is not a POSIX TZ rule"); };
  RuleReader in(text);
  PosixZoneRule rule;
  auto name = in.Name();
  auto offset = in.Duration();
  if (!name || !offset) return fail();
  rule.standardName_ = *name;
  rule.standardOffset_ = -*offset;  // POSIX counts hours west of UTC
  // The daylight name stays empty here, which is how At recognises a zone without clock changes.
  if (in.AtEnd()) return rule;

  name = in.Name();
  if (!name) return fail();
  rule.daylightName_ = *name;
  // Daylight time is one hour ahead unless the rule says otherwise: "EST5EDT" gives -18000 and
  // -14400 seconds. Anything but a comma after the name must be an explicit offset, which replaces
  // this value.
  rule.daylightOffset_ = rule.standardOffset_ + seconds(3600);
  if (in.Peek() != ',' && !in.AtEnd()) {
    offset = in.Duration();
    if (!offset) return fail();
    rule.daylightOffset_ = -*offset;
  }
  if (in.AtEnd()) {
    // No dates: the rule POSIX leaves to the system; the zoneinfo
    // directory's default ("posixrules") is the United States' rule.
    rule.start_ = {Change::Kind::kMonthWeekDay, 0, 2, 3};
    rule.end_ = {Change::Kind::kMonthWeekDay, 0, 1, 11};
    return rule;
  }
  if (!in.Take(',')) return fail();
  auto start = in.Change();
  if (!start || !in.Take(',')) return fail();
  auto end = in.Change();
  if (!end || !in.AtEnd()) return fail();
  rule.start_ = *start;
  rule.end_ = *end;
  return rule;
}

// Turns a yearly change into the UTC instant at which it happens in the given year. The offset
// must be the one in force before the change: "M3.2.0/2" in 2024 is 10 March, 02:00 local time,
// and with an offset of -5 hours that is 07:00 UTC.
std::chrono::sys_seconds PosixZoneRule::ChangeInstant(const Change& change, int year, seconds offset) const {
  using namespace std::chrono;
  const std::chrono::year y{year};
  sys_days day;
  switch (change.kind) {
    case Change::Kind::kJulianNoLeap:
      // Day 60 is 1 March in every year: February 29 is never counted.
      day = sys_days(y / January / 1) + days(change.day - 1 + (y.is_leap() && change.day >= 60 ? 1 : 0));
      break;
    // Here 29 February counts, so day 59 is that date in a leap year and 1 March in other years.
    case Change::Kind::kZeroBasedDay: day = sys_days(y / January / 1) + days(change.day); break;
    case Change::Kind::kMonthWeekDay: {
      const auto month = std::chrono::month(static_cast<unsigned>(change.month));
      const auto weekday = std::chrono::weekday(static_cast<unsigned>(change.day));
      // Week 5 means the last such weekday, even when the month has only four. October 2024 has
      // Sundays on the 6th, 13th, 20th and 27th, so week 5 picks the 27th, where asking for a
      // fifth Sunday would name a date that does not exist. Weekday 0 is Sunday both in the rule
      // and in std::chrono.
      day = change.week == 5 ? sys_days(y / month / weekday[last])
                             : sys_days(y / month / weekday[static_cast<unsigned>(change.week)]);
      break;
    }
  }
  // The change's time is local time, in the time in force before it.
  return sys_seconds(day) + change.time - offset;
}

ZoneOffset PosixZoneRule::At(std::chrono::sys_seconds instant) const {
  using namespace std::chrono;
  const ZoneOffset standard{standardOffset_, standardName_};
  // Without a daylight name the two change dates were never filled in by Parse, so they must not
  // be evaluated.
  if (daylightName_.empty()) return standard;
  const ZoneOffset daylight{daylightOffset_, daylightName_};
  // The year is that of the zone's standard local time, not of UTC: 23:30 UTC on 31 December
  // already belongs to the next year at +1 hour, and the changes have to be those of that year.
  const int year = static_cast<int>(year_month_day(floor<days>(instant + standardOffset_)).year());
  // Each change is converted with the offset that applies just before it: standard time for the
  // start, daylight time for the end. Swapping them would shift both instants by the difference
  // between the offsets. The start instant itself counts as daylight time, the end instant as
  // standard time.
  const auto start = ChangeInstant(start_, year, standardOffset_);
  const auto end = ChangeInstant(end_, year, daylightOffset_);
  // In the southern hemisphere daylight-saving time spans the new year.
  const bool inDaylight = start < end ? (start <= instant && instant < end) : (instant < end || start <= instant);
  // With a start in October and an end in April, an instant in January lies before the end and one
  // in December after the start, so both get daylight time, while July gets standard time.
  return inDaylight ? daylight : standard;
}

// The name is only a label here and is not checked, since no file is opened; the rule alone
// decides the offsets.
std::expected<TimeZone, std::string> TimeZone::FromRule(std::string_view name, std::string_view rule) {
  auto parsed = PosixZoneRule::Parse(rule);
  if (!parsed) return std::unexpected(parsed.error());
  return TimeZone(std::string(name), std::move(*parsed));
}

std::expected<TimeZone, std::string> TimeZone::Load(std::string_view name) {
  // This check has to precede building the path, because the name is appended to the directory as
  // it stands.
  if (!IsZoneName(name)) return std::unexpected("\"" + std::string(name) + "\" is not a time zone name");
  const char* dir = std::getenv("TZDIR");
  // TZDIR replaces the usual directory; an empty value counts as unset, as it would otherwise make
  // the path start at the root.
  const std::string path = std::string(dir && *dir ? dir : "/usr/share/zoneinfo") + "/" + std::string(name);
  // Binary mode keeps the bytes unchanged, which the checks on the header and the last line depend
  // on.
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::unexpected("no zoneinfo file " + path);
  const std::string data{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  auto footer = FooterOf(data);
  // FooterOf sees only the bytes, so the path is added here to tell which file was refused.
  if (!footer) return std::unexpected(footer.error() + " (" + path + ")");
  return FromRule(name, *footer);
}

}  // namespace plix::l10n
