/*
 * Turns a target angle into an axis reading within the cable range, keeping the shorter way when
 * it fits and otherwise searching the target's whole turns inside the range.
 */
#include "drive/cable_wrap.h"

#include <cmath>

namespace drive {

namespace {
constexpr double kTurn = 2 * 3.14159265358979323846;
}

bool InsideWrap(double axisRad, double centreRad, double halfRangeRad) {
  return std::fabs(axisRad - centreRad) <= halfRangeRad;
}

WrapChoice ChooseWrap(double axisRad, double targetRad, double centreRad, double halfRangeRad) {
  WrapChoice choice;
  // The remainder is at most half a turn either way: axis 350°, target 10° gives 350 + 20 = 370°.
  choice.shorterWayRad = axisRad + std::remainder(targetRad - axisRad, kTurn);
  choice.chosenRad = choice.shorterWayRad;
  if (InsideWrap(choice.shorterWayRad, centreRad, halfRangeRad)) return choice;
  // The turns of the target inside the range; of those, the nearest the axis.
  const double first = targetRad + kTurn * std::ceil((centreRad - halfRangeRad - targetRad) / kTurn);
  bool found = false;
  for (double turn = first; turn <= centreRad + halfRangeRad; turn += kTurn) {
    // chosenRad still holds the out-of-range shorter way at first, so the first turn found
    // replaces it even when farther.
    if (!found || std::fabs(turn - axisRad) < std::fabs(choice.chosenRad - axisRad)) choice.chosenRad = turn;
    found = true;
  }
  choice.reachable = found;
  if (!found) choice.chosenRad = choice.shorterWayRad;
  return choice;
}

}  // namespace drive
