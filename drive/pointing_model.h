#pragma once
// The pointing model: where the mount stands as far as the emitted steps tell
// it, kept in the target's own coordinates (radians). The two axes of the
// model are the Ra/Az axis (azimuth, or hour angle on an equatorial mount)
// and the Dec/Alt axis (altitude, or declination).

#include "drive/drive_state.h"
#include "drive/geometry.h"
#include "sky/numeric.h"

#include <cstdint>

namespace drive {

// Where the object is now, in radians: altitude (above the horizon positive),
// azimuth (0 north, pi/2 east), declination and hour angle.
struct PointingTarget {
  sky::Tagged targetAltitude;
  sky::Tagged targetAzimuth;
  sky::Tagged declination;
  sky::Tagged hourAngle;
};

// mountType 0 is alt-azimuth; every other value is equatorial.
inline bool IsAltAzimuth(int16_t mountType) { return mountType == 0; }

// Model := target, all four fields whatever the mount type.
void SyncModelToTarget(PointingModel& model, const PointingTarget& target);

// Model minus target on both axes of the mount type. A Ra/Az offset beyond
// pi in size loses whole turns of 2 pi until it lies in -pi..pi, so that axis
// takes the shorter way round, however many times the target has wrapped
// since the model was last synced; the Dec/Alt offset is never turned. pi is
// the controller's constant.
void ComputeOffsets(PointingModel& model, const PointingTarget& target, int16_t mountType, double pi);

// The offsets in signed fractional steps: positive when the model stands
// above the target and must come down.
void OffsetsToSteps(PointingModel& model, const DriveGeometry& geometry);

// Moves the model by the signed whole steps of the pass just emitted.
// declinationReversed: the "Odwrotna" box is ticked (equatorial mount only),
// so the declination steps were driven the other way and are added.
void AdvanceModel(PointingModel& model, const DriveGeometry& geometry, const StepState& steps, int16_t mountType,
                  bool declinationReversed);

}  // namespace drive
