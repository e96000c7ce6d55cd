#pragma once
// The cable wrap of the Ra/Az axis: how far the axis may turn from where it
// started (its reading when the drive went on, or the park position it was
// unparked from), so that the cables never wind more than the range allows.
// Angles in radians, the axis's own reading, not reduced to one turn.

namespace drive {

// A target of the Ra/Az axis (known only up to whole turns) as a reading of
// the axis, chosen inside the range centre +- halfRange.
struct WrapChoice {
  // The turn of the target nearest the axis: the shorter way there.
  double shorterWayRad = 0.0;
  // The turn nearest the axis inside the range; equal to shorterWayRad when
  // the shorter way stays inside, the longer way when it would leave it.
  double chosenRad = 0.0;
  // false: no turn of the target lies inside the range (a range narrower
  // than half a turn each way); chosenRad is then shorterWayRad.
  bool reachable = true;
  bool longerWay() const { return reachable && chosenRad != shorterWayRad; }
};

// axisRad: where the axis stands now. targetRad: any turn of the target.
// halfRangeRad > 0.
WrapChoice ChooseWrap(double axisRad, double targetRad, double centreRad, double halfRangeRad);

// True when a reading lies inside the range (its ends included).
bool InsideWrap(double axisRad, double centreRad, double halfRangeRad);

}  // namespace drive
