// Alignment as the window and the clients reach it: a point taken where the
// mount stands, the alignment points cleared on a change of site; and the
// simulated mount's mechanics.

#include "app/controller/controller.h"
#include "app/program/polish_plural.h"

#include "drive/pointing_model.h"
#include "drive/port_library.h"
#include "drive/simulated_port.h"
#include "sky/equatorial.h"
#include "sky/horizontal.h"
#include "sky/numeric.h"
#include "sky/refraction.h"
#include "sky/sexagesimal.h"
#include "storage/data_files.h"

#include <QDir>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// A tracking pass is a few pulses: some 75 ms at most, at "Delta" 5000.
constexpr std::chrono::milliseconds kPointWaitsForPass{500};

// The simulated sky's air: the simulated mount always sees refracted stars,
// whatever the program assumes.
const sky::RefractionConstants& SimulatedAir() {
  static const sky::RefractionConstants k =
      sky::RefractionConstantsFor(sky::kDefaultPressureHpa, sky::kDefaultTemperatureC);
  return k;
}

// hh:mm:ss.s, seconds of time 0..86400, rounded to the tenth with the carry.
QString HoursText(double seconds) { return QString::fromStdString(sky::TimeOfDayText(seconds, 1)); }

// ±dd:mm:ss, rounded to the arc-second with the carry.
QString DegreesText(double rad) { return QString::fromStdString(sky::SignedDegreesText(rad, 0, ":", ":", "")); }

}  // namespace

// The simulated mount's mechanical errors (--sim-errors), set before
// StartUp. Without them the simulated port only counts steps; with them,
// while its drive switch is off, the mount is aimed by hand (its counters
// set so that its tube truly points at the target), and its true pointing
// is known (SimulatedSkyText).
void Controller::SetSimulatedMountErrors(const align::MountErrors& errors) { simErrors_ = errors; }

// ---- the target through refraction and the model ----

align::SkyPlace Controller::ModelPlaceOnSky() const {
  // During a pass, the mount on its way.
  const drive::PointingModel m = drive_.ModelNow();
  const align::SkyPlace axes = drive::IsAltAzimuth(state_.mountType)
                                   ? align::SkyPlace{m.modelAzimuth.value(), m.modelAltitude.value()}
                                   : align::SkyPlace{m.modelHourAngle, m.modelDeclination.value()};
  return alignment_.PlaceOnSky(axes, state_.sky.latitude.value(), state_.mountType, GermanNow());
}

// ---- alignment points ----

storage::AlignmentSite Controller::SiteNow() const {
  const Controls& c = controls_;
  storage::AlignmentSite site;
  site.longitudeSeconds = state_.sky.longitudeSeconds.value();
  site.latitudeRad = state_.sky.latitude.value();
  site.mountType = state_.mountType;
  site.german = GermanNow();
  // The bars hold 1..32767.
  site.gearRatios = {static_cast<int16_t>(c.VScroll13.value()), static_cast<int16_t>(c.VScroll14.value()),
                     static_cast<int16_t>(c.VScroll16.value()), static_cast<int16_t>(c.VScroll17.value())};
  return site;
}

// A change of place, mount type (the German kind too) or gear puts the
// alignment points aside, and coming back brings them back: this is the one
// place where it happens.
void Controller::CheckAlignmentSite() {
  if (inputsUnreadable_) return;
  // A half-typed latitude is no new site.
  for (const SkyInputs::Box& b : inputs_.Boxes()) {
    if (b.box->editing()) return;
  }
  alignment_.FollowSite(SiteNow());
}

// A new alignment point: the object boxes' place (as the last tick read
// it) with the axes where the pointing model has the mount now, the
// operator having centred the star. name: the object's name; empty gives
// "Punkt N". false, with the reason in the message, when the drive is off
// (the axes are then not known), the boxes cannot be read, the object is
// below the horizon or the list is full.
bool Controller::AddAlignmentPoint(const QString& name) {
  auto refuse = [this](const QString& why) {
    status_.Set(Cause::Align, QStringLiteral("Dodaj gwiazdę: %1").arg(why));
    alignment_.Changed();
    return false;
  };
  // A point pairs the star with the axes standing still: a centring move
  // ends here, a tracking pass of a step or two is waited for, and a slew
  // under way (or a fast centring pass not over in time) refuses the point,
  // the star being no longer in the middle of the field.
  centring_.StopAll();
  if (drive_.slewing() || (drive_.running() && !WaitForPass(kPointWaitsForPass))) {
    return refuse(QStringLiteral("montaż jest w ruchu; dodaj gwiazdę, gdy stanie z gwiazdą na środku pola"));
  }
  if (state_.port.driveDisabled != 0) {
    return refuse(QStringLiteral("napęd wyłączony, położenie osi nie jest znane; włącz napęd i wyśrodkuj gwiazdę"));
  }
  if (inputsUnreadable_ || !horizontalReady_) return refuse(QStringLiteral("popraw zaznaczone pola"));
  if (state_.sky.targetAltitude.value() < 0.0) return refuse(QStringLiteral("obiekt jest pod horyzontem"));
  CheckAlignmentSite();
  if (alignment_.full()) {
    return refuse(QStringLiteral("lista pełna (%1)").arg(PointsText(storage::kAlignmentCapacity)));
  }

  QString shown = name.simplified();
  if (shown.isEmpty()) shown = QStringLiteral("Punkt %1").arg(alignment_.Points().size() + 1);
  const drive::PointingModel& m = state_.model;
  const bool altAzimuth = drive::IsAltAzimuth(state_.mountType);
  storage::StoredAlignmentPoint point;
  point.name = storage::EncodeTextReplacing(shown);
  point.rightAscensionSeconds = state_.sky.rightAscension.value();
  point.declinationRad = state_.sky.declination.value();
  point.hourAngleRad = state_.sky.hourAngle.value();
  point.axisRaAzRad = altAzimuth ? m.modelAzimuth.value() : m.modelHourAngle;
  point.axisDecAltRad = altAzimuth ? m.modelAltitude.value() : m.modelDeclination.value();
  if (GermanNow() && align::SideOfAxes({point.axisRaAzRad, point.axisDecAltRad}) == align::PierSide::West) {
    point.side = storage::StoredPierSide::West;
  }
  // The centring offset is in the point now: the fit takes the mount to be
  // on the star where it stands.
  centring_.ClearOffset();
  alignment_.Add(point, SiteNow());
  return true;
}

void Controller::ChangeAlignmentPoints(const std::function<void()>& change) {
  if (state_.port.driveDisabled != 0) {
    change();
    return;
  }
  if (drive_.running()) StopPassAndWait(drive::StopCause::Operator);
  change();
  StopWhereTheMountStands();
}

// With the drive on, the mount then holds where it stands, by the model
// left, until the next go-to: the change is no jump.
void Controller::DeleteAlignmentPoint(int index) {
  if (index < 0 || index >= static_cast<int>(alignment_.Points().size())) return;
  ChangeAlignmentPoints([this, index] { alignment_.Delete(index); });
}

void Controller::ClearAlignmentPoints() {
  ChangeAlignmentPoints([this] { alignment_.Clear(); });
}

void Controller::LoadAlignment() {
  const QString problem = alignment_.Load(store_.dataFolder(), SiteNow());
  if (store_.dataFolder().isEmpty()) return;
  if (!problem.isEmpty()) store_.AddFileProblem(problem);
  CheckAlignmentSite();
  alignment_.Changed();
}

// ---- the simulated mount ----

std::optional<align::SimulatedMount> Controller::SimulatedMountNow() const {
  if (!simErrors_ || port_.Simulation() == nullptr) return std::nullopt;
  const drive::DriveGeometry& g = state_.geometry;
  if (!(g.radPerStepRaAz > 0.0) || !(g.radPerStepDecAlt > 0.0)) return std::nullopt;
  return align::SimulatedMount(align::MountKindOf(state_.mountType), state_.sky.latitude.value(), *simErrors_,
                               g.radPerStepRaAz, g.radPerStepDecAlt);
}

void Controller::AimSimulatedMountByHand() {
  drive::SimulatedPort* sim = port_.Simulation();
  if (sim == nullptr || sim->DriveEnabled()) return;
  const std::optional<align::SimulatedMount> mount = SimulatedMountNow();
  if (!mount) return;
  const sky::SkyPosition& p = state_.sky;
  // The operator centres the star as seen, refracted.
  align::SkyPlace seen;
  if (drive::IsAltAzimuth(state_.mountType)) {
    seen = {p.targetAzimuth.value(), sky::ApparentAltitude(SimulatedAir(), p.targetAltitude.value())};
  } else {
    const sky::EquatorialPlace apparent =
        sky::ApparentEquatorial(SimulatedAir(), p.latitude.value(), {p.hourAngle.value(), p.declination.value()});
    seen = {apparent.hourAngleRad, apparent.declinationRad};
  }
  // A German mount is set on the side the drive takes the object.
  const align::PierSide side = GermanNow() ? german_.side() : align::PierSide::East;
  const std::optional<align::StepCounts> counts =
      mount->CountsPointingAt(GermanNow() ? align::InBranch(seen, side) : seen, side);
  if (!counts) return;
  // With "Odwrotna" ticked the declination motor is wired the other way.
  const bool reversed = DeclinationReversed() && state_.mountType == 1;
  sim->SetSteps(counts->raAz, reversed ? -counts->decAlt : counts->decAlt);
}

// "niebo: RA hh:mm:ss.s Dec ±dd:mm:ss": the true place of date (as the
// object boxes give it) of the star in the middle of the simulated
// mount's field; empty without --sim-errors or the simulated port.
QString Controller::SimulatedSkyText() {
  const std::optional<align::SimulatedMount> mount = SimulatedMountNow();
  if (!mount) return {};
  const drive::SimulatedPort* sim = port_.Simulation();
  const bool reversed = DeclinationReversed() && state_.mountType == 1;
  const align::StepCounts counts{sim->StepsRaAz(), reversed ? -sim->StepsDecAlt() : sim->StepsDecAlt()};
  const align::SkyPlace tube = mount->TruePointingAt(counts);
  const double latitude = state_.sky.latitude.value();
  double hourAngle = 0.0, declination = 0.0;
  if (drive::IsAltAzimuth(state_.mountType)) {
    const align::SkyPlace e =
        align::EquatorialOf(latitude, {tube.raAzRad, sky::TrueAltitude(SimulatedAir(), tube.decAltRad)});
    hourAngle = e.raAzRad;
    declination = e.decAltRad;
  } else {
    const sky::EquatorialPlace airless = sky::TrueEquatorial(SimulatedAir(), latitude, {tube.raAzRad, tube.decAltRad});
    hourAngle = airless.hourAngleRad;
    declination = airless.declinationRad;
  }
  const double ra = sky::RightAscensionOf(state_.sky.localSiderealTime.value(), hourAngle);
  return QStringLiteral("niebo: RA %1 Dec %2").arg(HoursText(ra), DegreesText(declination));
}

}  // namespace app
