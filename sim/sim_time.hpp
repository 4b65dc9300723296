#pragma once
// The simulator's clock: wall-clock time plus an offset that tests (and the
// admin endpoint) can move forward, so task progress and token lifetimes can
// be stepped through without waiting.
#include <string>

namespace qelsim {

// Seconds since the Unix epoch, with a fraction.
using SimTime = double;

SimTime wall_clock_now();

// RFC 3339 text in UTC with milliseconds, e.g. "2024-05-01T10:30:00.250Z".
std::string format_time(SimTime t);

}  // namespace qelsim
