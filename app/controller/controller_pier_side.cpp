// The German mount as the drive reaches it: the object's two settings, the
// side the target takes, and the limits of the way there.

#include "app/controller/controller.h"

#include "storage/config_file.h"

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
  const drive::PointingTarget onTheSky = centring_.WithOffset(place);
  const auto axesOn = [&](align::PierSide s) {
    return alignment_.AlignedTarget(onTheSky, p.latitude.value(), state_.mountType, s);
  };
  drive::PointingTarget axes = axesOn(side);
  if (german_.choseSide() && !german_.CounterweightWithin(axes.hourAngle.value())) {
    // A go-to (or a flip) whose side would end with the counterweight past
    // its limit (a pointing model's terms can carry it there near the
    // meridian) takes the other side; past it on both, the path check
    // refuses a go-to at its end, and a flip goes on to the limit.
    const align::PierSide other = side == align::PierSide::East ? align::PierSide::West : align::PierSide::East;
    const drive::PointingTarget there = axesOn(other);
    if (german_.CounterweightWithin(there.hourAngle.value())) {
      german_.TakeSide(other);
      axes = there;
    } else if (german_.newObject()) {
      return axes;
    }
  }
  if (!limited) return axes;
  const drive::PointingModel& m = state_.model;
  const align::AxisAngles to =
      german_.Limited({axes.hourAngle.value(), axes.declination.value()},
                      {m.modelHourAngle, m.modelDeclination.value()}, state_.geometry.radPerStepRaAz);
  axes.hourAngle = sky::Tagged::Float64(to.raAzRad);
  axes.declination = sky::Tagged::Float64(to.decAltRad);
  return axes;
}

// The operator's change of the German mount's settings: saved in
// orbitrak.conf; turning the kind on or off puts the alignment points aside
// (or brings back those of the kind), as a change of mount type does.
void Controller::ConfigureGermanMount(const GermanMountSettings& settings) {
  german_.Configure(settings);
  const GermanMountSettings& now = german_.settings();
  store_.SetConfigValue(storage::kGermanMount, now.german ? 1 : 0);
  store_.SetConfigValue(storage::kFlipMinutes, now.flipMinutes);
  store_.SetConfigValue(storage::kNoFlip, now.noFlip ? 1 : 0);
  store_.SetConfigValue(storage::kCounterweightLimitDeg, now.counterweightLimitDeg);
  SaveSettings();
  CheckAlignmentSite();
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
