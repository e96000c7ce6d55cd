#pragma once
// Drive geometry: from each axis's mechanical and electronic gear ratio, the
// motor steps per axis turn and the angle one step turns the axis. The
// Ra/Az axis keeps its total as an exact integer and its angles in 64-bit
// floats; the Dec/Alt axis passes through 32-bit floats (the total, and the
// factor before pi), so the two axes differ in the last digits.

#include <cstdint>
#include <string>

#include "sky/numeric.h"

namespace drive {

// The four ratio scroll bars' values, each 1..32767.
struct GearRatios {
  int16_t mechRatioRaAz = 1;
  int16_t elecRatioRaAz = 1;
  int16_t mechRatioDecAlt = 1;
  int16_t elecRatioDecAlt = 1;
};

struct DriveGeometry {
  sky::Tagged mechRatioRaAz;    // 16-bit integer
  sky::Tagged elecRatioRaAz;    // 16-bit integer
  sky::Tagged mechRatioDecAlt;  // 16-bit integer
  int16_t elecRatioDecAlt = 0;
  // Steps per axis turn: exact, a 16-bit integer up to 32767, else 32-bit.
  sky::Tagged totalRatioRaAz;
  // Steps per axis turn, the exact product rounded to a 32-bit float (exact
  // up to 16,777,216).
  float totalRatioDecAlt = 0.0f;
  double radPerStepRaAz = 0.0;    // radians per step
  double radPerStepDecAlt = 0.0;  // radians per step
  double stepArcsecRaAz = 0.0;    // arc-seconds per step, 64-bit
  float stepArcsecDecAlt = 0.0f;  // arc-seconds per step, 32-bit
};

// Ratios outside 1..32767 are not expected (the scroll bars cannot hold
// them); a ratio of 0 would give infinite angles, never a trap.
DriveGeometry ComputeDriveGeometry(const GearRatios& ratios);

// The eight boxes of the geometry, shown with the given decimal separator.
struct DriveGeometryTexts {
  std::string mechRatioRaAz;     // Text4
  std::string elecRatioRaAz;     // Text5
  std::string mechRatioDecAlt;   // Text14
  std::string elecRatioDecAlt;   // Text15
  std::string totalRatioRaAz;    // Text11, integer digits
  std::string totalRatioDecAlt;  // Text16, at most 7 significant digits
  std::string stepArcsecRaAz;    // Text12, at most 15 significant digits
  std::string stepArcsecDecAlt;  // Text17, at most 7 significant digits
};
DriveGeometryTexts ShowDriveGeometry(const DriveGeometry& geometry, char decimalSeparator);

}  // namespace drive
