#pragma once
// The simulator's clock: wall-clock time plus an offset that tests (and the
// admin endpoint) can move forward, so task progress and token lifetimes can
// be stepped through without waiting.
#include <string>

namespace qelsim {

// Seconds since the Unix epoch, with a fraction.
using SimTime = double;

SimTime wall_clock_now();

// How far the clock may be moved: one step of at most ten years, and at most
// a hundred years ahead in all. Beyond that the seconds of a double grow
// coarse (tasks would stop progressing) and dates leave what RFC 3339 writes.
inline constexpr double kMaxClockAdvanceSeconds = 10 * 365.25 * 86400;
inline constexpr double kMaxClockOffsetSeconds = 100 * 365.25 * 86400;

// RFC 3339 text in UTC with milliseconds, e.g. "2024-05-01T10:30:00.250Z".
std::string format_time(SimTime t);

}  // namespace qelsim
