/*
 * Parses an optional sign followed by number-and-unit pairs, summing them as nanoseconds in a
 * double before converting to milliseconds. Each pass of the main loop takes one number and its
 * unit off the front of the remaining text, so units may repeat and come in any order. Errors
 * quote the whole input, not the part left over.
 */
#include "tfplugin/internal/duration.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tfplugin::internal {

namespace {

struct Unit {
  std::string_view name;
  double nanoseconds;
};

constexpr std::array<Unit, 8> kUnits{{
    {"ns", 1},
    {"us", 1e3},
    {"\u00b5s", 1e3},  // micro sign
    {"\u03bcs", 1e3},  // Greek mu
    {"ms", 1e6},
    {"s", 1e9},
    {"m", 60e9},
    {"h", 3600e9},
}};

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string Invalid(std::string_view text) { return "time: invalid duration " + Quoted(text); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::expected<std::chrono::milliseconds, std::string> ParseGoDuration(std::string_view text) {
  std::string_view rest = text;
  bool negative = false;
  if (!rest.empty() && (rest[0] == '-' || rest[0] == '+')) {
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  // Zero is the one number allowed without a unit, with or without a sign. "00" does not match and
  // fails later for its missing unit.
  if (rest == "0") return std::chrono::milliseconds(0);
  if (rest.empty()) return std::unexpected(Invalid(text));

  double totalNs = 0;
  while (!rest.empty()) {
    // The number: digits, optionally a fraction; at least one digit.
    size_t i = 0;
    // A double lets a very long run of digits lose precision rather than wrap around as an integer
    // would.
    double value = 0;
    bool anyDigit = false;
    while (i < rest.size() && IsDigit(rest[i])) {
      value = value * 10 + (rest[i] - '0');
      anyDigit = true;
      ++i;
    }
    if (i < rest.size() && rest[i] == '.') {
      ++i;
      double scale = 0.1;
      while (i < rest.size() && IsDigit(rest[i])) {
        value += (rest[i] - '0') * scale;
        scale /= 10;
        anyDigit = true;
        ++i;
      }
    }
    // Digits on either side of the point are enough, so "1.s" and ".5s" pass, while "." or a bare
    // unit such as "h" is refused.
    if (!anyDigit) return std::unexpected(Invalid(text));
    rest.remove_prefix(i);

    // The unit: everything up to the next number.
    size_t u = 0;
    while (u < rest.size() && rest[u] != '.' && !IsDigit(rest[u])) ++u;
    if (u == 0) return std::unexpected("time: missing unit in duration " + Quoted(text));
    const std::string_view unit = rest.substr(0, u);
    rest.remove_prefix(u);
    const Unit* found = nullptr;
    for (const auto& candidate : kUnits) {
      // The whole unit text is compared, so "ms" cannot be mistaken for "m" followed by "s".
      if (candidate.name == unit) found = &candidate;
    }
    if (!found) return std::unexpected("time: unknown unit " + Quoted(unit) + " in duration " + Quoted(text));
    // For "1h30m" the passes add 3.6e12 and 1.8e12, giving 5.4e12 ns, or 5400000 ms.
    totalNs += value * found->nanoseconds;
  }
  // The host language keeps durations in signed 64-bit nanoseconds.
  if (totalNs > static_cast<double>(std::numeric_limits<int64_t>::max())) return std::unexpected(Invalid(text));
  // Rounding to whole nanoseconds first keeps "0.3s" from reading 299 ms.
  const int64_t ms = std::llround(totalNs) / 1'000'000;
  // The sign covers the whole sum, so "-1h30m" is minus 90 minutes. Applying it after the division
  // drops finer parts toward zero: "-1500us" gives -1 ms.
  return std::chrono::milliseconds(negative ? -ms : ms);
}

}  // namespace tfplugin::internal
