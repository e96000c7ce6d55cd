// The German mount as the drive reaches it: the object's two settings, the
// side the target takes, and the limits of the way there.

#include "app/controller/controller.h"

#include <cmath>

namespace app {

namespace {

constexpr double kRadPerSecondOfTime = 3.14159265358979323846 / 43200.0;

}  // namespace

drive::PointingTarget Controller::GermanTarget(const drive::PointingTarget& place, bool limited) {
  CheckAlignmentSite();
  const sky::SkyPosition& p = state_.sky;
  const align::PierSide side =
      german_.SideFor(p.rightAscension.value() * kRadPerSecondOfTime, p.declination.value(), p.hourAngle.value());
  // A centring offset moves the place on the sky, so that "+" moves the same
  // way on either side of the pier.
  drive::PointingTarget axes =
      alignment_.AlignedTarget(centring_.WithOffset(place), p.latitude.value(), state_.mountType, side);
  if (!limited) return axes;
  const drive::PointingModel& m = state_.model;
  const align::AxisAngles to =
      german_.Limited({axes.hourAngle.value(), axes.declination.value()},
                      {m.modelHourAngle, m.modelDeclination.value()}, state_.geometry.radPerStepRaAz);
  axes.hourAngle = sky::Tagged::Float64(to.raAzRad);
  axes.declination = sky::Tagged::Float64(to.decAltRad);
  return axes;
}

// The side the tube is on: a German mount's; any other mount's by the
// usual rule from the hour angle the model has.
align::PierSide Controller::PierSideNow() const {
  if (GermanNow()) {
    const drive::PointingModel m = drive_.ModelNow();
    return align::SideOfAxes({m.modelHourAngle, m.modelDeclination.value()});
  }
  return align::SideForHourAngle(state_.sky.hourAngle.value());
}

}  // namespace app
