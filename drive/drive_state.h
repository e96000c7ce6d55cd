#pragma once
// The variables of the mount drive, as the controller keeps them.
// Angles in radians; step counts signed, positive when the model coordinate
// is above the target's.

#include "drive/geometry.h"
#include "sky/numeric.h"

#include <cstdint>

namespace drive {

// The parallel port as selected and as last read.
struct PortState {
  int16_t driveDisabled = 0;  // 1 while the drive-enable input says off
  sky::Tagged statusPort;     // 889 (LPT1) or 633 (LPT2)
  sky::Tagged dataPort;       // 888 (LPT1) or 632 (LPT2)
  int16_t portSelect = 0;     // 0 = LPT1, 1 = LPT2
};

// Where the mount stands as far as the emitted steps tell, and how far it is
// from the target.
struct PointingModel {
  sky::Tagged offsetDecAlt;      // model minus target, radians
  sky::Tagged offsetRaAz;        // model minus target, radians
  sky::Tagged modelAltitude;     // alt-azimuth mount
  sky::Tagged modelAzimuth;      // alt-azimuth mount
  sky::Tagged modelDeclination;  // equatorial mount
  // Equatorial mount. Held in 64 bits: rounded to a 32-bit float at every
  // advance, a step of a finely geared axis would be counted as a whole
  // number of float spacings, and the model would run away from the mount
  // by minutes of arc in a night.
  double modelHourAngle = 0.0;
  sky::Tagged stepsDecAlt;       // fractional steps still to go
  sky::Tagged stepsRaAz;         // fractional steps still to go
};

// The step pass of the current tick and the operator's nudges.
struct StepState {
  sky::Tagged doneDecAlt;  // signed whole steps emitted this tick
  sky::Tagged doneRaAz;
  sky::Tagged dirDecAlt;  // 16-bit 0 or 1
  sky::Tagged dirRaAz;
  int16_t stepDelay = 0;  // "Delta", 1..5000: the unit of the pause between pulses
  sky::Tagged nudgeRaAz;  // manual correction in steps; empty counts as 0
  int16_t nudgeDecAlt = 0;
};

}  // namespace drive
