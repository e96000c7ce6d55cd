// The sky section of the controller: drive geometry, sidereal time and hour
// angle, altitude and azimuth, from the boxes of the window and the clock.

#include "app/controller/controller.h"

#include "app/controller/clock_zone.h"
#include "app/controller/sim_errors_option.h"
#include "drive/port_library.h"

#include "drive/geometry.h"
#include "sky/clock.h"
#include "sky/conversions.h"
#include "sky/horizontal.h"
#include "sky/numeric.h"
#include "sky/sidereal.h"

namespace app {

namespace {

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

QString ReadingDate(const sky::ClockReading& r) {
  return QStringLiteral("%1-%2-%3").arg(r.year).arg(r.month, 2, 10, QChar('0')).arg(r.day, 2, 10, QChar('0'));
}

}  // namespace

// Drive geometry from the ratio bars, then sidereal time and hour angle
// from the place and object boxes and one clock reading. A box that does
// not hold a number, or holds one outside its scroll bar's range, is
// marked and named in the message; each computed group (sidereal time,
// hour angle, altitude and azimuth) goes on while its own inputs are
// good, and only the values of a group that cannot be computed stay.
void Controller::Recalculate() {
  RecalculateDrive();
  RecalculateSky();
}

void Controller::RecalculateDrive() {
  Controls& c = controls_;
  // The bars hold 1..32767, so each value fits its 16-bit place.
  const drive::GearRatios ratios{
      .mechRatioRaAz = static_cast<int16_t>(c.VScroll13.value()),
      .elecRatioRaAz = static_cast<int16_t>(c.VScroll14.value()),
      .mechRatioDecAlt = static_cast<int16_t>(c.VScroll16.value()),
      .elecRatioDecAlt = static_cast<int16_t>(c.VScroll17.value()),
  };
  state_.geometry = drive::ComputeDriveGeometry(ratios);
  const drive::DriveGeometryTexts texts = drive::ShowDriveGeometry(state_.geometry, decimalSeparator_);
  c.Text4.SetText(Text(texts.mechRatioRaAz));
  c.Text5.SetText(Text(texts.elecRatioRaAz));
  c.Text14.SetText(Text(texts.mechRatioDecAlt));
  c.Text15.SetText(Text(texts.elecRatioDecAlt));
  c.Text11.SetText(Text(texts.totalRatioRaAz));
  c.Text16.SetText(Text(texts.totalRatioDecAlt));
  c.Text12.SetText(Text(texts.stepArcsecRaAz));
  c.Text17.SetText(Text(texts.stepArcsecDecAlt));
}

void Controller::RecalculateSky() {
  Controls& c = controls_;
  SkyInputs::Read read = inputs_.ReadAll();
  bool objectBeingTyped = false;
  for (std::size_t i = 6; i < 12; ++i) objectBeingTyped = objectBeingTyped || inputs_.Boxes()[i].box->editing();
  typed_.Hold(read, objectBeingTyped && state_.port.driveDisabled == 0);
  if (typed_.refused()) {
    for (std::size_t i = 6; i < 12; ++i) {
      inputs_.Boxes()[i].box->SetMarked(true, QStringLiteral("obiekt odrzucony, montaż prowadzi poprzedni cel"));
    }
  }
  if (read.rightAscensionGood && read.declinationGood) exactTarget_.Refine(read.rightAscension, read.declination);
  const sky::SkyConstants constants{
      .epochDate = state_.constants.epochDate.value(),
      .secondsPerDay = state_.constants.secondsPerDay.value(),
      .siderealGain = state_.constants.siderealGain.value(),
  };
  sky::SkyPosition& p = state_.sky;
  if (read.latitudeGood) {
    p.latitude = sky::Tagged::Float64(
        sky::DmsToRadians(read.latitude.degreesOrHours, read.latitude.minutes, read.latitude.seconds));
  }
  if (read.declinationGood) {
    p.declination = sky::Tagged::Float64(
        sky::DmsToRadians(read.declination.degreesOrHours, read.declination.minutes, read.declination.seconds));
  }

  // A clock that keeps UTC gives universal time itself; the summer-time box
  // then follows Polish time, and a zone that is not Polish is told.
  const sky::ClockReading reading = clock_.Now();
  const std::optional<UtcClockZone> zone = ZoneOfUtcClock(reading, clock_.UtcOffsetSeconds(), decimalSeparator_);
  if (zone && c.Check1.value() != zone->summerTimeBox) c.Check1.SetValue(zone->summerTimeBox);

  // Sidereal time of date: the longitude, the clock and the summer-time box.
  std::optional<sky::SkyOutputs> out;
  QString siderealProblem;
  if (read.longitudeGood) {
    out = sky::ComputeSiderealTimeOfDate(read.longitude, reading, static_cast<int16_t>(c.Check1.value()), constants);
    if (!out) {
      siderealProblem = QStringLiteral("czas gwiazdowy poza zakresem: data zegara %1").arg(ReadingDate(reading));
    }
  }
  // The hour angle adds the right ascension.
  const bool hourAngleGood = out && read.rightAscensionGood;
  if (hourAngleGood) sky::ComputeHourAngle(read.rightAscension, constants.secondsPerDay, *out);
  // Altitude and azimuth add the latitude and the declination.
  horizontalReady_ = hourAngleGood && read.latitudeGood && read.declinationGood;
  inputsUnreadable_ = !horizontalReady_;

  QStringList problems = read.problems;
  if (!siderealProblem.isEmpty()) problems << siderealProblem;
  if (!out) {
    problems << QStringLiteral("wstrzymane: czas gwiazdowy, kąt godzinny, wysokość i azymut");
  } else if (!hourAngleGood) {
    problems << QStringLiteral("wstrzymane: kąt godzinny, wysokość i azymut");
  } else if (!horizontalReady_) {
    problems << QStringLiteral("wstrzymane: wysokość i azymut");
  }
  QString inputProblem = problems.join(QStringLiteral("; "));
  if (!inputProblem.isEmpty()) inputProblem[0] = inputProblem[0].toUpper();
  status_.Set(Cause::Input, inputProblem);
  status_.Set(Cause::SummerTime, zone ? QString() : inputs_.SummerTimeProblem());
  status_.Set(Cause::TimeZone, zone ? zone->problem : inputs_.TimeZoneProblem());
  status_.Set(Cause::SimErrors, simErrors_ && port_.Simulation() != nullptr
                                    ? ForeignTermsText(align::MountKindOf(state_.mountType), *simErrors_)
                                    : QString());
  status_.Publish();
  if (!out) return;

  const sky::SkyBoxTexts shown = sky::ShowSkyBoxes(*out, decimalSeparator_);
  p.longitudeSeconds = sky::Tagged::Float64(out->longitudeSeconds);
  p.clockSeconds = out->clockSeconds;
  p.summerTime = sky::Tagged::Int16(out->summerTime);
  p.localSiderealTime = out->localSiderealTime;
  p.dms = {sky::Tagged::Float64(out->siderealTriple.hours), sky::Tagged::Float64(out->siderealTriple.minutes),
           sky::Tagged::Float64(out->siderealTriple.seconds)};
  c.Text1.SetText(Text(shown.siderealHours));
  c.Text2.SetText(Text(shown.siderealMinutes));
  c.Text3.SetText(Text(shown.siderealSeconds));
  if (!hourAngleGood) return;

  p.rightAscension = sky::Tagged::Float64(out->rightAscension);
  p.hourAngleSeconds = sky::Tagged::Float64(out->hourAngleSeconds);
  p.hourAngle = sky::Tagged::Float64(out->hourAngle);
  p.dms = {sky::Tagged::Float64(out->hourAngleTriple.hours), sky::Tagged::Float64(out->hourAngleTriple.minutes),
           sky::Tagged::Float64(out->hourAngleTriple.seconds)};
  c.Text6.SetText(Text(shown.hourAngleHours));
  c.Text7.SetText(Text(shown.hourAngleMinutes));
  c.Text8.SetText(Text(shown.hourAngleSeconds));
}

void Controller::UpdateHorizontal() {
  if (!horizontalReady_) return;  // the last good position stays
  Controls& c = controls_;
  sky::SkyPosition& p = state_.sky;
  const sky::HorizontalPosition h =
      sky::ComputeHorizontal(p.latitude.value(), p.declination.value(), p.hourAngle.value());
  p.targetAltitude = sky::Tagged::Float64(h.targetAltitude);
  p.targetAzimuth = sky::Tagged::Float64(h.targetAzimuth);
  const sky::HorizontalBoxTexts shown = sky::ShowHorizontalBoxes(h, decimalSeparator_);
  c.AZ1.SetText(Text(shown.altitudeDegrees));
  c.AZ2.SetText(Text(shown.altitudeMinutes));
  c.AZ3.SetText(Text(shown.altitudeSeconds));
  c.WY1.SetText(Text(shown.azimuthDegrees));
  c.WY2.SetText(Text(shown.azimuthMinutes));
  c.WY3.SetText(Text(shown.azimuthSeconds));
}

}  // namespace app
