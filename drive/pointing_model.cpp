#include "drive/pointing_model.h"

#include <cmath>

namespace drive {

using sky::Tagged;

void SyncModelToTarget(PointingModel& model, const PointingTarget& target) {
  model.modelAltitude = target.targetAltitude;
  model.modelAzimuth = target.targetAzimuth;
  model.modelDeclination = target.declination;
  model.modelHourAngle = target.hourAngle.value();
}

void ComputeOffsets(PointingModel& model, const PointingTarget& target, int16_t mountType, double pi) {
  if (IsAltAzimuth(mountType)) {
    model.offsetDecAlt = model.modelAltitude - target.targetAltitude;
    model.offsetRaAz = model.modelAzimuth - target.targetAzimuth;
  } else {
    model.offsetDecAlt = model.modelDeclination - target.declination;
    model.offsetRaAz = Tagged::Float64(model.modelHourAngle - target.hourAngle.value());
  }
  // The model only follows the mount, so each wrap of the target (a transit
  // of the meridian, a passage through north) leaves it one more turn away.
  // Whole turns are taken off, however many, so the axis never turns more
  // than half a turn. Up to three half turns this is exactly the one
  // subtraction of 2 pi (exact there); exactly +-pi stays as it is.
  const double raAz = model.offsetRaAz.value();
  if (std::fabs(raAz) > pi) model.offsetRaAz = Tagged::Float64(std::remainder(raAz, 2 * pi));
}

void OffsetsToSteps(PointingModel& model, const DriveGeometry& geometry) {
  model.stepsDecAlt = model.offsetDecAlt / Tagged::Float64(geometry.radPerStepDecAlt);
  model.stepsRaAz = model.offsetRaAz / Tagged::Float64(geometry.radPerStepRaAz);
}

void AdvanceModel(PointingModel& model, const DriveGeometry& geometry, const StepState& steps, int16_t mountType,
                  bool declinationReversed) {
  const Tagged decAlt = Tagged::Float64(geometry.radPerStepDecAlt) * steps.doneDecAlt;
  const Tagged raAz = Tagged::Float64(geometry.radPerStepRaAz) * steps.doneRaAz;
  if (IsAltAzimuth(mountType)) {
    model.modelAltitude = model.modelAltitude - decAlt;
    model.modelAzimuth = model.modelAzimuth - raAz;
    return;
  }
  model.modelDeclination = declinationReversed ? model.modelDeclination + decAlt : model.modelDeclination - decAlt;
  model.modelHourAngle = model.modelHourAngle - raAz.value();
}

}  // namespace drive
