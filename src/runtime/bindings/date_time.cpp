/*
 * Parses and prints date-time text in two forms: the REST form with a zone and whole seconds on
 * output, and the JSON-RPC form with fixed width, milliseconds and a final Z. Both parsers check
 * the shape by position, let ParseFields read the calendar fields, and then settle the zone. The
 * result is a UTC instant with an offset in minutes, and failures come back as text, not as
 * exceptions.
 */
#include "runtime/bindings/date_time.hpp"

#include <date/date.h>

#include <cctype>
#include <sstream>

namespace plix::bindings {
namespace {

using std::chrono::floor;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::nanoseconds;
using std::chrono::seconds;

// The cast matters because isdigit is undefined for negative char values, which non-ASCII bytes
// can be.
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// "YYYY-MM-DDThh:mm:ss" with two-digit fields (date::parse alone would also
// take one-digit fields).
bool HasDateTimeShape(std::string_view text) {
  static constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:dd";
  // Only the first 19 characters are checked; a fraction or zone after them is left to the caller.
  if (text.size() < kShape.size()) return false;
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    const char want = kShape[i];
    const char got = text[i];
    if (want == 'd' ? !IsDigit(got) : want == 'T' ? (got != 'T' && got != 't') : got != want) return false;
  }
  return true;
}

// Reads the calendar fields and any fraction; `rest` receives what follows.
std::expected<date::local_time<nanoseconds>, std::string> ParseFields(std::string_view text, std::string& rest) {
  std::string head(text);
  // The parse format below has a literal capital T, while the shape check also lets a small one
  // through.
  if (head.size() > 10 && head[10] == 't') head[10] = 'T';
  std::istringstream in(head);
  // Nanosecond precision lets %S read a fraction along with the seconds.
  date::local_time<nanoseconds> fields;
  in >> date::parse("%Y-%m-%dT%H:%M:%S", fields);
  // Catches what the shape check cannot, such as month 13 or 30 February.
  if (in.fail()) return std::unexpected("date or time field out of range in \"" + std::string(text) + "\"");
  rest.assign(std::istreambuf_iterator<char>(in), {});
  return fields;
}

std::string Offset(minutes offset) {
  if (offset == minutes{0}) return "Z";
  const char sign = offset < minutes{0} ? '-' : '+';
  // The sign is removed before dividing, or the digits would come out negative. For -330 the total
  // is 330, giving 0, 5, 3, 0 and the text "-05:30".
  const auto total = offset < minutes{0} ? -offset.count() : offset.count();
  std::string out(1, sign);
  out += std::to_string(total / 60 / 10) + std::to_string(total / 60 % 10) + ":" + std::to_string(total % 60 / 10) +
         std::to_string(total % 60 % 10);
  return out;
}

}  // namespace

// The calendar fields as held, printed through a UTC time point.
static std::chrono::sys_time<nanoseconds> HeldFields(const DateTime& value) {
  return std::chrono::sys_time<nanoseconds>(value.Local().time_since_epoch());
}

std::string FormatRestDateTime(const DateTime& value) {
  // Floor drops the fraction towards the past, also before 1970: 23:59:59.5 on the last day of
  // 1969 prints as 23:59:59, where plain truncation would give midnight.
  return date::format("%FT%T", floor<seconds>(HeldFields(value))) + Offset(value.offset);
}

std::string FormatJsonRpcDateTime(const DateTime& value) {
  // Millisecond precision makes %T print three decimals even when they are zero.
  return date::format("%FT%T", floor<milliseconds>(HeldFields(value))) + "Z";
}

std::expected<DateTime, std::string> ParseRestDateTime(std::string_view text) {
  if (!HasDateTimeShape(text)) return std::unexpected("\"" + std::string(text) + "\" is not an RFC 3339 date-time");
  std::string rest;
  auto fields = ParseFields(text, rest);
  if (!fields) return std::unexpected(fields.error());
  minutes offset{0};
  if (rest == "Z" || rest == "z") {
    offset = minutes{0};
  } else if (rest.size() == 6 && (rest[0] == '+' || rest[0] == '-') && IsDigit(rest[1]) && IsDigit(rest[2]) &&
             rest[3] == ':' && IsDigit(rest[4]) && IsDigit(rest[5])) {
    const int hours = (rest[1] - '0') * 10 + (rest[2] - '0');
    const int mins = (rest[4] - '0') * 10 + (rest[5] - '0');
    if (hours > 23 || mins > 59) return std::unexpected("zone offset out of range in \"" + rest + "\"");
    offset = minutes{hours * 60 + mins};
    // The sign is applied to the combined minutes, so "-05:30" means -330 and not -270.
    if (rest[0] == '-') offset = -offset;
  } else {
    return std::unexpected("\"" + std::string(text) + "\" has no valid zone: expected Z or +hh:mm");
  }
  const auto local = fields->time_since_epoch();
  // The fields are local time, so the offset is subtracted to get UTC: 10:00 at +02:00 is stored
  // as 08:00 with offset 120.
  return DateTime{std::chrono::sys_time<nanoseconds>(local - offset), offset};
}

std::expected<DateTime, std::string> ParseJsonRpcDateTime(std::string_view text) {
  // The length is tested first, which makes the fixed positions that follow valid to read. The
  // capital T is asked for again because the shape check also accepts a small one.
  if (text.size() != kJsonRpcDateTimePattern.size() || !HasDateTimeShape(text) || text[19] != '.' ||
      !IsDigit(text[20]) || !IsDigit(text[21]) || !IsDigit(text[22]) || text[23] != 'Z' || text[10] != 'T') {
    return std::unexpected("\"" + std::string(text) + "\" does not match " + std::string(kJsonRpcDateTimePattern));
  }
  std::string rest;
  auto fields = ParseFields(text, rest);
  if (!fields) return std::unexpected(fields.error());
  // What is left after the fields is the Z already checked above, so it is not examined again.
  return DateTime::Utc(std::chrono::sys_time<nanoseconds>(fields->time_since_epoch()));
}

}  // namespace plix::bindings
