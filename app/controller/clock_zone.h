#pragma once
// The system's time zone against Polish civil time, for a clock that keeps
// UTC: universal time comes from the clock itself, so the zone only decides
// what the summer-time box says and whether the operator is told that the
// local times shown are not Polish ones.

#include "sky/clock.h"

#include <QString>

#include <optional>

namespace app {

struct UtcClockZone {
  int summerTimeBox = 0;  // 1 while Polish summer time is in force, else 0
  QString problem;        // the status bar's message; empty for Polish time
};

// Nothing for a reading without universal time (the box and the zone then
// decide universal time, and are checked as before). offsetSeconds: the
// system zone's offset from UTC now, when known.
std::optional<UtcClockZone> ZoneOfUtcClock(const sky::ClockReading& reading, std::optional<int> offsetSeconds,
                                           char decimalSeparator);

}  // namespace app
