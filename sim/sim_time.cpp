/*
 * Reads the system clock as fractional seconds since the epoch and turns such a value into UTC
 * text.
 */
#include "sim/sim_time.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace qelsim {

SimTime wall_clock_now() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::string format_time(SimTime t) {
  double whole = std::floor(t);
  auto seconds = static_cast<std::time_t>(whole);
  // Truncated, not rounded: 1.9996 gives 999 ms, so the fraction never has to carry into the whole
  // seconds.
  int millis = static_cast<int>((t - whole) * 1000.0);
  if (millis > 999) millis = 999;
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900, parts.tm_mon + 1,
                parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, millis);
  return text;
}

}  // namespace qelsim
